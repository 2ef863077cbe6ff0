#include "record_lists.h"

#include "core/errors/errors.h"

using simdjson::ondemand::json_type;

namespace {

FormatError formatError(const simdjson::simdjson_error &e) {
    return FormatError(QStringLiteral("Malformed JSON list: %1").arg(QString::fromUtf8(e.what())));
}

template <typename Record> QList<Record> parseList(const QByteArray &json) {
    const simdjson::padded_string padded(json.constData(), std::size_t(json.size()));
    simdjson::ondemand::parser parser;
    try {
        simdjson::ondemand::document document = parser.iterate(padded);
        if (json_type(document.type()) != json_type::array) {
            // On-Demand reads lazily; settle whether the rest is valid JSON with a full parse.
            simdjson::dom::parser validator;
            if (const auto error = validator.parse(padded).error())
                throw simdjson::simdjson_error(error);
            return {};
        }
        simdjson::ondemand::array array = document.get_array();
        QList<Record> records;
        records.reserve(qsizetype(std::size_t(array.count_elements())));
        for (auto element : array) {
            simdjson::ondemand::value value = element.value();
            if (json_type(value.type()) != json_type::object)
                throw TypeError(QStringLiteral("List element %1 is not an object").arg(records.size()));
            simdjson::ondemand::object object = value.get_object();
            records.append(Record::fromJson(object));
        }
        // Anything after the closing bracket is still in bounds.
        if (document.current_location().error() == simdjson::SUCCESS)
            throw FormatError(QStringLiteral("Malformed JSON list: trailing content"));
        return records;
    } catch (const simdjson::simdjson_error &e) {
        throw formatError(e);
    }
}

} // namespace

QList<LiveChannelModel> parseLiveChannelList(const QByteArray &json) {
    return parseList<LiveChannelModel>(json);
}

QList<VodItemModel> parseVodItemList(const QByteArray &json) {
    return parseList<VodItemModel>(json);
}

QList<SeriesModel> parseSeriesList(const QByteArray &json) {
    return parseList<SeriesModel>(json);
}

QList<CategoryModel> parseCategoryList(const QJsonArray &array) {
    QList<CategoryModel> categories;
    categories.reserve(array.size());
    for (const QJsonValue &value : array) {
        if (!value.isObject())
            throw TypeError(QStringLiteral("Category %1 is not an object").arg(categories.size()));
        categories.append(CategoryModel::fromJson(value.toObject()));
    }
    return categories;
}
