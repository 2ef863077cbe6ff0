/*
 * Searches names for a piece of text without reading the table. The names lie in one buffer,
 * ASCII-lowercased and each ended by '\0', beside parallel lists of row ids and start offsets.
 * build() fills these from the table and load() from saved bytes; find() scans the buffer and maps
 * each hit back to its row.
 */
#include "data/local/name_index.h"

#include "data/local/index_blob.h"
#include "data/local/sqlite_wrapper.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

// Only ASCII letters change, as in SQLite's default LIKE; bytes of other UTF-8 characters stay as
// they are. build() folds names by the same rule, and the two have to stay alike or matches are
// lost.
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
        // Taken before the name is appended: "BBC" and "Sky" become "bbc\0sky\0" with starts 0 and
        // 4.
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

QByteArray NameIndex::save() const {
    IndexBlobWriter blob(kSavedTag);
    blob.add(m_ids);
    blob.add(m_names);
    return blob.take();
}

std::shared_ptr<const NameIndex> NameIndex::load(IndexBlobReader &blob, quint64 generation) {
    auto index = std::make_shared<NameIndex>();
    index->m_generation = generation;
    blob.read(index->m_ids);
    blob.read(index->m_names);
    // A null result makes the caller build the index anew.
    if (!blob.atEnd())
        return nullptr;
    // Each name is ended by its '\0'; where they start is found again rather than kept.
    index->m_starts.reserve(index->m_ids.size());
    for (qsizetype start = 0; start < index->m_names.size();) {
        const qsizetype end = index->m_names.indexOf('\0', start);
        if (end < 0)
            return nullptr;
        index->m_starts.push_back(start);
        start = end + 1;
    }
    // find() uses a position in m_starts to read m_ids, so unequal lengths would read the wrong
    // row or past the end.
    if (index->m_starts.size() != index->m_ids.size())
        return nullptr;
    return index;
}

QList<qint64> NameIndex::find(QByteArrayView utf8Text, int limit, int offset) const {
    QList<qint64> ids;
    // Needed because the limit is compared only after an id is added.
    if (limit <= 0)
        return ids;
    const QByteArray text = fold(utf8Text);
    const std::string_view haystack(m_names.constData(), std::size_t(m_names.size()));
    const std::string_view needle(text.constData(), std::size_t(text.size()));
    // Keeps iterators into `text`, which has to live as long as the searcher.
    const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
    int skipped = 0;
    auto from = haystack.begin();
    while (from != haystack.end()) {
        const auto hit = std::search(from, haystack.end(), searcher);
        if (hit == haystack.end())
            break;
        // Names hold no '\0', so a hit lies within one name: the last that starts at or before it.
        const qsizetype position = qsizetype(hit - haystack.begin());
        // With starts 0 and 4, a hit at 5 gives 2 - 1 = row 1.
        const auto row = std::upper_bound(m_starts.begin(), m_starts.end(), position) - m_starts.begin() - 1;
        if (skipped < offset) {
            ++skipped;
        } else {
            ids.append(m_ids[std::size_t(row)]);
            if (ids.size() == limit)
                break;
        }
        // Going on from the next name keeps a name with several hits from being returned or
        // skipped twice.
        const std::size_t next = std::size_t(row) + 1;
        from = next < m_starts.size() ? haystack.begin() + m_starts[next] : haystack.end();
    }
    return ids;
}
