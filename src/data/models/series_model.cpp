#include "series_model.h"

#include "json_fields.h"
#include "json_text_writer.h"

using namespace JsonFields;

namespace {
constexpr std::array<std::string_view, 16> kKeys = {
    "num",        "name",          "series_id",     "cover",           "plot",
    "cast",       "director",      "genre",         "releaseDate",     "last_modified",
    "rating",     "rating_5based", "backdrop_path", "youtube_trailer", "episode_run_time",
    "category_id"};
}

SeriesModel SeriesModel::fromJson(const QJsonObject &json) {
    SeriesModel record;
    record.num = strictInt(field(json, "num"), "num").value_or(0);
    record.name = text(field(json, "name")).value_or(QString());
    record.seriesId = strictInt(field(json, "series_id"), "series_id").value_or(0);
    record.cover = text(field(json, "cover"));
    record.plot = text(field(json, "plot"));
    record.cast = text(field(json, "cast"));
    record.director = text(field(json, "director"));
    record.genre = text(field(json, "genre"));
    record.releaseDate = text(field(json, "releaseDate"));
    record.lastModified = text(field(json, "last_modified"));
    record.rating = number(field(json, "rating"));
    record.rating5based = text(field(json, "rating_5based"));
    record.backdropPath = textList(field(json, "backdrop_path"));
    record.youtubeTrailer = text(field(json, "youtube_trailer"));
    record.episodeRunTime = text(field(json, "episode_run_time"));
    record.categoryId = text(field(json, "category_id")).value_or(QString());
    return record;
}

SeriesModel SeriesModel::fromJson(simdjson::ondemand::object &json) {
    return guarded([&] {
        SeriesModel record;
        MemberErrors errors;
        std::size_t hint = 0;
        for (auto member : json) {
            const std::string_view key = member.unescaped_key();
            simdjson::ondemand::value value = member.value();
            switch (keyIndex(kKeys, key, hint)) {
            case 0:
                record.num = errors.strictInt(value, "num").value_or(0);
                break;
            case 1:
                record.name = text(value).value_or(QString());
                break;
            case 2:
                record.seriesId = errors.strictInt(value, "series_id").value_or(0);
                break;
            case 3:
                record.cover = text(value);
                break;
            case 4:
                record.plot = text(value);
                break;
            case 5:
                record.cast = text(value);
                break;
            case 6:
                record.director = text(value);
                break;
            case 7:
                record.genre = text(value);
                break;
            case 8:
                record.releaseDate = text(value);
                break;
            case 9:
                record.lastModified = text(value);
                break;
            case 10:
                record.rating = number(value);
                break;
            case 11:
                record.rating5based = text(value);
                break;
            case 12:
                record.backdropPath = textList(value);
                break;
            case 13:
                record.youtubeTrailer = text(value);
                break;
            case 14:
                record.episodeRunTime = text(value);
                break;
            case 15:
                record.categoryId = text(value).value_or(QString());
                break;
            default:
                break;
            }
        }
        errors.check();
        return record;
    });
}

QJsonObject SeriesModel::toJson() const {
    QJsonObject json;
    json.insert(QLatin1String("num"), num);
    json.insert(QLatin1String("name"), name);
    json.insert(QLatin1String("series_id"), seriesId);
    json.insert(QLatin1String("cover"), toJsonValue(cover));
    json.insert(QLatin1String("plot"), toJsonValue(plot));
    json.insert(QLatin1String("cast"), toJsonValue(cast));
    json.insert(QLatin1String("director"), toJsonValue(director));
    json.insert(QLatin1String("genre"), toJsonValue(genre));
    json.insert(QLatin1String("releaseDate"), toJsonValue(releaseDate));
    json.insert(QLatin1String("last_modified"), toJsonValue(lastModified));
    json.insert(QLatin1String("rating"), toJsonValue(rating));
    json.insert(QLatin1String("rating_5based"), toJsonValue(rating5based));
    json.insert(QLatin1String("backdrop_path"), toJsonValue(backdropPath));
    json.insert(QLatin1String("youtube_trailer"), toJsonValue(youtubeTrailer));
    json.insert(QLatin1String("episode_run_time"), toJsonValue(episodeRunTime));
    json.insert(QLatin1String("category_id"), categoryId);
    return json;
}

QByteArray SeriesModel::toJsonText() const {
    QByteArray text;
    text.reserve(256);
    JsonTextWriter writer(text);
    writeJson(writer);
    return text;
}

void SeriesModel::writeJson(JsonTextWriter &writer) const {
    writer.beginObject();
    writer.key("num");
    writer.value(num);
    writer.key("name");
    writer.value(name);
    writer.key("series_id");
    writer.value(seriesId);
    writer.key("cover");
    writer.value(cover);
    writer.key("plot");
    writer.value(plot);
    writer.key("cast");
    writer.value(cast);
    writer.key("director");
    writer.value(director);
    writer.key("genre");
    writer.value(genre);
    writer.key("releaseDate");
    writer.value(releaseDate);
    writer.key("last_modified");
    writer.value(lastModified);
    writer.key("rating");
    writer.value(rating);
    writer.key("rating_5based");
    writer.value(rating5based);
    writer.key("backdrop_path");
    writer.value(backdropPath);
    writer.key("youtube_trailer");
    writer.value(youtubeTrailer);
    writer.key("episode_run_time");
    writer.value(episodeRunTime);
    writer.key("category_id");
    writer.value(categoryId);
    writer.endObject();
}
