#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

// The byte layout of an in-memory index kept in the cache file between runs: a tag that names the
// index kind and its layout, then arrays, each its length and its elements as they lie in memory.
// Only this machine's own program reads it back, so byte order and padding are those of this build.
class IndexBlobWriter {
public:
    explicit IndexBlobWriter(QByteArrayView tag) { m_bytes.append(tag.data(), tag.size()); }

    template <typename T> void add(const std::vector<T> &values) {
        static_assert(std::is_trivially_copyable_v<T>);
        addLength(values.size());
        m_bytes.append(reinterpret_cast<const char *>(values.data()), qsizetype(values.size() * sizeof(T)));
    }
    void add(QByteArrayView bytes) {
        addLength(std::size_t(bytes.size()));
        m_bytes.append(bytes.data(), bytes.size());
    }
    QByteArray take() { return std::move(m_bytes); }

private:
    void addLength(std::size_t length) {
        const quint64 value = length;
        m_bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
    }
    QByteArray m_bytes;
};

// Reads what IndexBlobWriter wrote, each array straight into its place: a kept index is megabytes,
// and every extra copy of it costs as much as the read. Any mismatch (another tag, a length past
// the end, a failed read) fails every later read too, and atEnd() with it: a damaged blob is
// rebuilt from the table, never half read.
class IndexBlobReader {
public:
    // Copies `size` bytes from `offset` of the blob to `into`; false when it cannot.
    using Source = std::function<bool(qsizetype offset, void *into, qsizetype size)>;

    IndexBlobReader(qsizetype size, Source source, QByteArrayView tag)
        : m_size(size)
        , m_source(std::move(source)) {
        QByteArray head(tag.size(), Qt::Uninitialized);
        m_ok = size >= tag.size() && m_source(0, head.data(), head.size()) && head == tag;
        m_at = tag.size();
    }
    bool atEnd() const { return m_ok && m_at == m_size; }

    template <typename T> bool read(std::vector<T> &values) {
        static_assert(std::is_trivially_copyable_v<T>);
        values.resize(readLength(sizeof(T)));
        return readInto(values.data(), qsizetype(values.size() * sizeof(T)));
    }
    bool read(QByteArray &bytes) {
        bytes.resize(qsizetype(readLength(1)));
        return readInto(bytes.data(), bytes.size());
    }

private:
    // The length of the next array, checked against what is left for elements of `size` bytes.
    std::size_t readLength(std::size_t size) {
        quint64 length = 0;
        if (!readInto(&length, sizeof length) || length > quint64(m_size - m_at) / size)
            m_ok = false;
        return m_ok ? std::size_t(length) : 0;
    }
    bool readInto(void *into, qsizetype size) {
        if (m_ok && size > 0) {
            m_ok = size <= m_size - m_at && m_source(m_at, into, size);
            m_at += size;
        }
        return m_ok;
    }

    qsizetype m_size;
    Source m_source;
    bool m_ok = false;
    qsizetype m_at = 0;
};
