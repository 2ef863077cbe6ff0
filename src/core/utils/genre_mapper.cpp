/*
 * Keeps the fixed genre table and the two lookups on it: by id, and by keyword in a category's
 * name. The table is built on the first call and lives until the program ends, so the references
 * and pointers handed out stay valid. What a genre matches is decided by its keywords alone;
 * matches() holds no rules for single genres.
 */
#include "core/utils/genre_mapper.h"

namespace GenreMapper {

const QList<MasterGenre> &masterGenres() {
    // Keywords must be lower case, since matches() lowers only the category name. Arabic spellings
    // with and without hamza are listed apart because lowering does not unify them.
    static const QList<MasterGenre> genres = {
        {"action", "Action", {"action", "اكشن", "أكشن", "قتال"}},
        {"adventure", "Adventure", {"adventure", "مغامرات", "مغامرة"}},
        {"animation", "Animation", {"animation", "anime", "انيميشن", "انمي", "كارتون", "كرتون"}},
        {"comedy", "Comedy", {"comedy", "كوميدي", "مضحك"}},
        {"documentary", "Documentary", {"documentary", "وثائقي", "طبيعة"}},
        {"drama", "Drama", {"drama", "دراما"}},
        {"family", "Family", {"family", "kids", "children", "عائلي", "اطفال", "أطفال"}},
        {"fantasy", "Fantasy", {"fantasy", "فانتازيا", "خيال"}},
        {"history", "History", {"history", "historical", "تاريخي", "تاريخ"}},
        {"horror", "Horror", {"horror", "رعب", "مخيف"}},
        {"music", "Music", {"music", "musical", "موسيقى", "موسيقي", "غنائي"}},
        {"mystery", "Mystery", {"mystery", "غموض", "لغز"}},
        {"romance", "Romance", {"romance", "رومانسي", "حب"}},
        {"science_fiction", "Science Fiction", {"sci-fi", "scifi", "science fiction", "خيال علمي"}},
        {"tv_movie", "TV Movie", {"tv movie", "فيلم تلفزيوني", "تلفزيون"}},
        {"thriller", "Thriller", {"thriller", "اثارة", "إثارة", "تشويق", "جريمة", "crime"}},
        {"war", "War", {"war", "حرب", "حربي"}},
        {"western", "Western", {"western", "غربي", "كاوبوي"}},
        {"4k", "4K / UHD", {"4k", "uhd", "2160p"}},
        {"arabic", "Arabic", {"arabic", "عربي", "عرب"}},
        {"english", "English", {"english", "اجنبي", "أجنبي", "en"}},
        {"other", "Others", {}},
    };
    return genres;
}

const MasterGenre *findMasterGenre(const QString &id) {
    for (const MasterGenre &genre : masterGenres()) {
        if (genre.id == id)
            return &genre;
    }
    return nullptr;
}

bool matches(const MasterGenre &genre, const QString &categoryName) {
    const QString name = categoryName.toLower();
    // "Documentary HD" lowers to "documentary hd", which holds "documentary" and also the "en" of
    // English, so both genres claim it. Without keywords the loop never runs and the answer is
    // false.
    for (const QString &keyword : genre.keywords) {
        if (name.contains(keyword))
            return true;
    }
    return false;
}

} // namespace GenreMapper
