#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One fixed list of master genres shared by movies and series, each mapped to the provider
// categories whose names contain one of its keywords. Providers name categories freely (English,
// Arabic, language and quality prefixes), so matching is by plain substring of the lower-cased
// name: one category may fall under several genres, and "en" makes English match widely, by intent.
struct MasterGenre {
    QString id;           // stable, lower case
    QString name;         // English; shown through the interface-text translation
    QStringList keywords; // lower case; none for "Others", which stands for the whole catalogue

    bool operator==(const MasterGenre &) const = default;
};

namespace GenreMapper {

// The 22 master genres, in display order.
const QList<MasterGenre> &masterGenres();

// The genre with this id, or nullptr.
const MasterGenre *findMasterGenre(const QString &id);

// Whether a category named `categoryName` falls under the genre.
bool matches(const MasterGenre &genre, const QString &categoryName);

// The ids of the categories that fall under the genre, in the categories' order; empty for a
// genre without keywords. Category is any record with `categoryId` and `categoryName` texts.
template <typename Category>
QStringList getProviderCategoryIdsForMaster(const MasterGenre &genre, const QList<Category> &categories) {
    QStringList ids;
    for (const Category &category : categories) {
        if (matches(genre, category.categoryName))
            ids << category.categoryId;
    }
    return ids;
}

} // namespace GenreMapper
