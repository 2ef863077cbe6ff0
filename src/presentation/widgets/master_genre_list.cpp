/*
 * Puts one extra row for "All" in front of the fixed master genres, so a list of n genres has n +
 * 1 rows.
 */
#include "presentation/widgets/master_genre_list.h"

#include "core/utils/genre_mapper.h"

int MasterGenreList::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(GenreMapper::masterGenres().size()) + 1;
}

QVariant MasterGenreList::data(const QModelIndex &index, int role) const {
    // The bound keeps row - 1 inside the genre list: with 5 genres the count is 6, and the last
    // row, 5, reads genre 4.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (index.row() == 0)
        return role == NameRole ? QStringLiteral("All") : role == GenreIdRole ? QString() : QVariant();
    const MasterGenre &genre = GenreMapper::masterGenres().at(index.row() - 1);
    switch (role) {
    case GenreIdRole:
        return genre.id;
    case NameRole:
        return genre.name;
    default:
        return {};
    }
}

QHash<int, QByteArray> MasterGenreList::roleNames() const {
    return {{GenreIdRole, "genreId"}, {NameRole, "name"}};
}
