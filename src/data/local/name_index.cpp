#include "data/local/name_index.h"

#include "data/local/index_blob.h"
#include "data/local/sqlite_wrapper.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

QByteArray NameIndex::fold(QByteArrayView utf8) {
    QByteArray folded(utf8.data(), utf8.size());
    for (char &c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return folded;
}

std::shared_ptr<const NameIndex> NameIndex::build(SqliteDatabase &db, const char *table, quint64 generation) {
    auto index = std::make_shared<NameIndex>();
    index->m_generation = generation;
    SqliteStatement names = db.prepare(QByteArray("SELECT rowid, name FROM ") + table + " ORDER BY rowid");
    while (names.step()) {
        index->m_ids.push_back(names.columnInt64(0));
        index->m_starts.push_back(index->m_names.size());
        const QByteArrayView name = names.columnUtf8(1);
        const qsizetype at = index->m_names.size();
        index->m_names.append(name.data(), name.size());
        for (qsizetype i = at; i < index->m_names.size(); ++i) {
            char &c = index->m_names[i];
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
        index->m_names.append('\0');
    }
    return index;
}

namespace {
constexpr QByteArrayView kBlobTag("velomar name index 1\n");
} // namespace

QByteArray NameIndex::save() const {
    IndexBlobWriter blob(kBlobTag);
    blob.add(m_ids);
    blob.add(m_starts);
    blob.add(m_names);
    return blob.take();
}

std::shared_ptr<const NameIndex> NameIndex::load(QByteArrayView bytes, quint64 generation) {
    auto index = std::make_shared<NameIndex>();
    index->m_generation = generation;
    IndexBlobReader blob(bytes, kBlobTag);
    blob.read(index->m_ids);
    blob.read(index->m_starts);
    blob.read(index->m_names);
    if (!blob.atEnd() || index->m_starts.size() != index->m_ids.size())
        return nullptr;
    // find() relies on names that start in order, from 0, each ended by its '\0'.
    qsizetype expected = 0;
    for (const qsizetype start : index->m_starts) {
        if (start != expected)
            return nullptr;
        const qsizetype end = index->m_names.indexOf('\0', start);
        if (end < 0)
            return nullptr;
        expected = end + 1;
    }
    if (expected != index->m_names.size())
        return nullptr;
    return index;
}

QList<qint64> NameIndex::find(QByteArrayView utf8Text, int limit, int offset) const {
    QList<qint64> ids;
    if (limit <= 0)
        return ids;
    const QByteArray text = fold(utf8Text);
    const std::string_view haystack(m_names.constData(), std::size_t(m_names.size()));
    const std::string_view needle(text.constData(), std::size_t(text.size()));
    const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
    int skipped = 0;
    auto from = haystack.begin();
    while (from != haystack.end()) {
        const auto hit = std::search(from, haystack.end(), searcher);
        if (hit == haystack.end())
            break;
        // Names hold no '\0', so a hit lies within one name: the last that starts at or before it.
        const qsizetype position = qsizetype(hit - haystack.begin());
        const auto row = std::upper_bound(m_starts.begin(), m_starts.end(), position) - m_starts.begin() - 1;
        if (skipped < offset) {
            ++skipped;
        } else {
            ids.append(m_ids[std::size_t(row)]);
            if (ids.size() == limit)
                break;
        }
        const std::size_t next = std::size_t(row) + 1;
        from = next < m_starts.size() ? haystack.begin() + m_starts[next] : haystack.end();
    }
    return ids;
}
