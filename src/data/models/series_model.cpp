/*
 * Converts a catalogue series to and from JSON through one table that pairs each JSON key with a
 * struct member. Both readers and the three writers pass that same table to RecordFields, so a key
 * is spelled in one place for every direction. The spelling counts: "releaseDate" is in camel case
 * while its neighbours use underscores.
 */
#include "series_model.h"

#include "record_fields.h"

namespace {
// The members in their documented order.
constexpr std::array<RecordFields::Field<SeriesModel>, 16> kFields = {{
    {"num", &SeriesModel::num},
    {"name", &SeriesModel::name},
    {"series_id", &SeriesModel::seriesId},
    {"cover", &SeriesModel::cover},
    {"plot", &SeriesModel::plot},
    {"cast", &SeriesModel::cast},
    {"director", &SeriesModel::director},
    {"genre", &SeriesModel::genre},
    {"releaseDate", &SeriesModel::releaseDate},
    {"last_modified", &SeriesModel::lastModified},
    {"rating", &SeriesModel::rating},
    {"rating_5based", &SeriesModel::rating5based},
    {"backdrop_path", &SeriesModel::backdropPath},
    {"youtube_trailer", &SeriesModel::youtubeTrailer},
    {"episode_run_time", &SeriesModel::episodeRunTime},
    {"category_id", &SeriesModel::categoryId},
}};
} // namespace

SeriesModel SeriesModel::fromJson(const QJsonObject &json) {
    return RecordFields::read(json, kFields);
}

// Reads through the caller's On-Demand object, which only moves forward, so it can be read once.
SeriesModel SeriesModel::fromJson(simdjson::ondemand::object &json) {
    return RecordFields::read(json, kFields);
}

QJsonObject SeriesModel::toJson() const {
    return RecordFields::toJson(*this, kFields);
}

QByteArray SeriesModel::toJsonText() const {
    return RecordFields::toJsonText(*this, kFields);
}

void SeriesModel::writeJson(JsonTextWriter &writer) const {
    RecordFields::writeJson(*this, kFields, writer);
}
