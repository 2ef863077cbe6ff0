#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <cstring>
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

// Reads what IndexBlobWriter wrote. Any mismatch (another tag, a length past the end) makes ok()
// false for good: a damaged blob is rebuilt from the table, never half read.
class IndexBlobReader {
public:
    IndexBlobReader(QByteArrayView blob, QByteArrayView tag)
        : m_blob(blob)
        , m_ok(blob.startsWith(tag))
        , m_at(tag.size()) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_ok && m_at == m_blob.size(); }

    template <typename T> bool read(std::vector<T> &values) {
        static_assert(std::is_trivially_copyable_v<T>);
        const std::size_t length = readLength(sizeof(T));
        if (!m_ok)
            return false;
        values.resize(length);
        std::memcpy(values.data(), m_blob.data() + m_at, length * sizeof(T));
        m_at += qsizetype(length * sizeof(T));
        return true;
    }
    bool read(QByteArray &bytes) {
        const std::size_t length = readLength(1);
        if (!m_ok)
            return false;
        bytes = QByteArray(m_blob.data() + m_at, qsizetype(length));
        m_at += qsizetype(length);
        return true;
    }

private:
    // The length of the next array, checked against what is left for elements of `size` bytes.
    std::size_t readLength(std::size_t size) {
        quint64 length = 0;
        if (m_ok && m_blob.size() - m_at >= qsizetype(sizeof length)) {
            std::memcpy(&length, m_blob.data() + m_at, sizeof length);
            m_at += qsizetype(sizeof length);
        } else {
            m_ok = false;
        }
        if (length > quint64(m_blob.size() - m_at) / size)
            m_ok = false;
        return m_ok ? std::size_t(length) : 0;
    }

    QByteArrayView m_blob;
    bool m_ok;
    qsizetype m_at;
};
