/*
 * Checks that JSON records decode alike through two readers, Qt's QJsonObject and simdjson's
 * on-demand parser, and that they are written back without loss. In the table tests a kind name
 * picks the record type, both readers decode the same text, and the expectation is held against
 * the JSON the record writes, so a row needs no knowledge of the C++ field. Decoding errors are
 * turned into the name of their type on the way, which makes failures as comparable as values. The
 * last part covers whole lists, returned at once or handed over in pieces that may come from
 * several threads.
 */
#include "data/models/auth_response.h"
#include "data/models/category_model.h"
#include "data/models/live_channel_model.h"
#include "data/models/record_lists.h"
#include "data/models/series_model.h"
#include "data/models/server_info.h"
#include "data/models/user_info.h"
#include "data/models/vod_item_model.h"

#include "core/errors/errors.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <atomic>
#include <map>
#include <mutex>
#include <numeric>

namespace {

// What one decoder made of a JSON object: the record written back as text, or the error kind.
struct Outcome {
    // What toJsonText() gave; empty when decoding failed.
    QByteArray text;
    // Empty on success, otherwise "TypeError", "FormatError" or, from decodeBoth(), "readers
    // disagree".
    QString error;
};

// On-demand parsing reads values only as fromJson() asks for them, so the buffer, the parser and
// the document all have to stay alive until it returns.
template <typename R> R fromSimdjson(const QByteArray &json) {
    // simdjson may read a little past the end of its input; padded_string copies the text and adds
    // the room for that.
    const simdjson::padded_string padded(json.constData(), std::size_t(json.size()));
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document = parser.iterate(padded);
    // JSON that is no object throws simdjson's own exception here, which capture() does not catch.
    // The single-record rows therefore pass objects.
    simdjson::ondemand::object object = document.get_object();
    return R::fromJson(object);
}

// Reduces a record of whatever type, or its failure, to two strings that can be compared. R has to
// be named by the caller, since it cannot be deduced from a lambda. Other exceptions pass through
// and fail the test.
template <typename R> Outcome capture(const std::function<R()> &decode) {
    try {
        return {decode().toJsonText(), {}};
    } catch (const TypeError &) {
        return {{}, QStringLiteral("TypeError")};
    } catch (const FormatError &) {
        return {{}, QStringLiteral("FormatError")};
    }
}

// Decodes with both readers; they must agree on the record or on the failure.
template <typename R> Outcome decodeBoth(const QByteArray &json) {
    // Qt turns malformed text into an empty object and so hides the error; broken JSON is tested
    // through the list functions and not here.
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    const Outcome viaQt = capture<R>([&] { return R::fromJson(object); });
    const Outcome viaSimdjson = capture<R>([&] { return fromSimdjson<R>(json); });
    if (viaQt.text != viaSimdjson.text || viaQt.error != viaSimdjson.error) {
        qWarning().noquote() << "Qt JSON:" << viaQt.text << viaQt.error << "simdjson:" << viaSimdjson.text
                             << viaSimdjson.error;
        // No row expects this text, so a disagreement fails the test even where both readers
        // reached some result. The warning above shows the two results.
        return {{}, QStringLiteral("readers disagree")};
    }
    return viaQt;
}

// Maps the kind names used in the tables to record types, which have to be known when the template
// is compiled. A new record type needs a branch here before a row can name it.
Outcome decodeKind(const QString &kind, const QByteArray &json) {
    if (kind == u"live")
        return decodeBoth<LiveChannelModel>(json);
    if (kind == u"vod")
        return decodeBoth<VodItemModel>(json);
    if (kind == u"series")
        return decodeBoth<SeriesModel>(json);
    if (kind == u"category")
        return decodeBoth<CategoryModel>(json);
    if (kind == u"user")
        return decodeBoth<UserInfo>(json);
    if (kind == u"server")
        return decodeBoth<ServerInfo>(json);
    if (kind == u"auth")
        return decodeBoth<AuthResponse>(json);
    // Only a mistyped row gets here. qFatal does not return, so no Outcome is needed after it.
    qFatal("unknown record kind");
}

// Top-level keys of a JSON object text, in the order they are written.
QStringList keysInOrder(const QByteArray &json) {
    const simdjson::padded_string padded(json.constData(), std::size_t(json.size()));
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document = parser.iterate(padded);
    QStringList keys;
    for (auto field : document.get_object()) {
        // The view points into the parser's memory, so the key is copied into a QString before the
        // next field is read.
        const std::string_view key = field.unescaped_key();
        keys.append(QString::fromUtf8(key.data(), qsizetype(key.size())));
    }
    return keys;
}

// One file holds a sample for each kind, and the build supplies its folder as a string literal. A
// missing file stops the program, whereas an unknown kind gives an empty object.
QJsonObject sample(const char *kind) {
    QFile file(QStringLiteral(VELOMAR_TEST_DATA_DIR "/records_sample.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("records_sample.json missing");
    return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String(kind)).toObject();
}

// User and server records have no samples of their own; they are taken from inside the auth
// sample.
QJsonObject sampleOf(const QString &kind) {
    if (kind == u"user")
        return sample("auth").value("user_info").toObject();
    if (kind == u"server")
        return sample("auth").value("server_info").toObject();
    return sample(qPrintable(kind));
}

// Stands for a member that must not be written at all, as opposed to one written as null. It is no
// valid JSON, so it cannot be mistaken for an expected value.
const QString missing = QStringLiteral("<missing>");

} // namespace

// checkRoundTrip() is private but no slot, so QTest does not try to run it as a test.
class RecordsTest : public QObject {
    Q_OBJECT
private slots:
    void fields_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("member");   // path in the written JSON, "a/b" for nested objects
        QTest::addColumn<QString>("expected"); // JSON value text, "TypeError", or <missing>

        // The movie rating is lenient: numbers and text holding a number are taken, blanks around
        // it are ignored, and the other inputs tried here give null without an error.
        QTest::newRow("movie rating empty") << "vod" << QByteArray(R"({"rating":""})") << "rating"
                                            << "null";
        QTest::newRow("movie rating word") << "vod" << QByteArray(R"({"rating":"great"})") << "rating"
                                           << "null";
        QTest::newRow("movie rating text") << "vod" << QByteArray(R"({"rating":"7.5"})") << "rating"
                                           << "7.5";
        QTest::newRow("movie rating number") << "vod" << QByteArray(R"({"rating":7.5})") << "rating"
                                             << "7.5";
        QTest::newRow("movie rating blanks") << "vod" << QByteArray(R"({"rating":" 8 "})") << "rating"
                                             << "8";
        QTest::newRow("movie rating boolean") << "vod" << QByteArray(R"({"rating":true})") << "rating"
                                              << "null";
        // JSON has no way to write infinity, so a text that a number parser could accept as
        // infinite has to become null as well.
        QTest::newRow("movie rating infinite") << "vod" << QByteArray(R"({"rating":"inf"})") << "rating"
                                               << "null";

        // Whole-number members are stricter than the rating. Missing and null give 0, and text is
        // taken if it holds a whole number, but an unusable value is a TypeError. Empty text is
        // not treated as missing.
        QTest::newRow("channel num missing") << "live" << QByteArray("{}") << "num"
                                             << "0";
        QTest::newRow("channel num null") << "live" << QByteArray(R"({"num":null})") << "num"
                                          << "0";
        QTest::newRow("channel num quoted") << "live" << QByteArray(R"({"num":"5"})") << "num"
                                            << "5";
        QTest::newRow("channel num quoted signed") << "live" << QByteArray(R"({"num":" -12 "})") << "num"
                                                   << "-12";
        // A double is accepted when it has no fractional part: 5.0 becomes 5, while 5.5 further
        // down is refused.
        QTest::newRow("channel num whole double") << "live" << QByteArray(R"({"num":5.0})") << "num"
                                                  << "5";
        // Numbers of more than 19 digits, which simdjson's get_number() misreads.
        QTest::newRow("movie rating long fraction")
            << "vod" << QByteArray(R"({"rating":8.40000000000000000001})") << "rating"
            << "8.4";
        // The same 20 digits as in the next row, with the point after the 13th. The value is in
        // range but has a fraction, so it is refused for that.
        QTest::newRow("channel num long fraction")
            << "live" << QByteArray(R"({"num":9223372036854.7758077})") << "num"
            << "TypeError";
        QTest::newRow("channel num beyond 64 bits")
            << "live" << QByteArray(R"({"num":92233720368547758077})") << "num"
            << "TypeError";
        // The nearest double is exactly 1, and a whole number turned into text carries no decimal
        // point.
        QTest::newRow("name long whole number")
            << "live" << QByteArray(R"({"name":1.00000000000000000001})") << "name"
            << "\"1\"";
        QTest::newRow("channel num word") << "live" << QByteArray(R"({"num":"five"})") << "num"
                                          << "TypeError";
        QTest::newRow("channel num fraction") << "live" << QByteArray(R"({"num":5.5})") << "num"
                                              << "TypeError";
        QTest::newRow("channel num quoted fraction") << "live" << QByteArray(R"({"num":"5.5"})") << "num"
                                                     << "TypeError";
        QTest::newRow("channel num empty text") << "live" << QByteArray(R"({"num":""})") << "num"
                                                << "TypeError";
        QTest::newRow("channel num boolean") << "live" << QByteArray(R"({"num":true})") << "num"
                                             << "TypeError";
        QTest::newRow("channel num object") << "live" << QByteArray(R"({"num":{}})") << "num"
                                            << "TypeError";
        QTest::newRow("movie num quoted") << "vod" << QByteArray(R"({"num":"9"})") << "num"
                                          << "9";
        QTest::newRow("movie stream_id word") << "vod" << QByteArray(R"({"stream_id":"x1"})") << "stream_id"
                                              << "TypeError";
        QTest::newRow("series num fraction") << "series" << QByteArray(R"({"num":1.25})") << "num"
                                             << "TypeError";
        // Minus zero exists as a double but not as an integer; it has to be written as a plain 0.
        QTest::newRow("movie stream_id minus zero")
            << "vod" << QByteArray(R"({"stream_id":-0})") << "stream_id"
            << "0";
        // 2^63 is one more than the largest signed 64-bit number, 9223372036854775807. It must be
        // refused, not wrapped to a negative id or rounded.
        QTest::newRow("series id 2^63")
            << "series" << QByteArray(R"({"series_id":9223372036854775808})") << "series_id"
            << "TypeError";
        // A leading plus sign is accepted in quoted numbers.
        QTest::newRow("series id quoted") << "series" << QByteArray(R"({"series_id":"+77"})") << "series_id"
                                          << "77";

        // Here a missing number stays null and does not become 0 as num does. A word is still a
        // TypeError.
        QTest::newRow("tv_archive missing") << "live" << QByteArray("{}") << "tv_archive"
                                            << "null";
        QTest::newRow("tv_archive word") << "live" << QByteArray(R"({"tv_archive":"yes"})") << "tv_archive"
                                         << "TypeError";
        QTest::newRow("tv_archive_duration quoted")
            << "live" << QByteArray(R"({"tv_archive_duration":"3"})") << "tv_archive_duration"
            << "3";

        // parent_id takes 0 as text or as a number, but a word or a fraction gives null, where num
        // would throw.
        QTest::newRow("parent_id text 0") << "category" << QByteArray(R"({"parent_id":"0"})") << "parent_id"
                                          << "0";
        QTest::newRow("parent_id number 0") << "category" << QByteArray(R"({"parent_id":0})") << "parent_id"
                                            << "0";
        QTest::newRow("parent_id word") << "category" << QByteArray(R"({"parent_id":"none"})") << "parent_id"
                                        << "null";
        QTest::newRow("parent_id fraction") << "category" << QByteArray(R"({"parent_id":2.5})") << "parent_id"
                                            << "null";

        // Text members accept other simple values and keep their written form: true becomes
        // "true", 1700000000 becomes "1700000000". Null stays null for exp_date.
        QTest::newRow("status boolean") << "user" << QByteArray(R"({"status":true})") << "status"
                                        << "\"true\"";
        QTest::newRow("exp_date number") << "user" << QByteArray(R"({"exp_date":1700000000})") << "exp_date"
                                         << "\"1700000000\"";
        QTest::newRow("exp_date null") << "user" << QByteArray(R"({"exp_date":null})") << "exp_date"
                                       << "null";
        // The default is the text "0", not a number.
        QTest::newRow("is_trial default") << "user" << QByteArray("{}") << "is_trial"
                                          << "\"0\"";
        QTest::newRow("port number") << "server" << QByteArray(R"({"port":8080})") << "port"
                                     << "\"8080\"";
        QTest::newRow("name fraction") << "live" << QByteArray(R"({"name":7.25})") << "name"
                                       << "\"7.25\"";
        // An object has no simple text form, so it is passed over and the member keeps its
        // default, here empty text.
        QTest::newRow("name object ignored") << "live" << QByteArray(R"({"name":{"a":1}})") << "name"
                                             << "\"\"";
        QTest::newRow("duplicate key, last wins")
            << "live" << QByteArray(R"({"name":"a","name":"b"})") << "name"
            << "\"b\"";
        // The wrong first value must not fail the record, since a later one replaces it. A reader
        // that walks the members one by one can therefore not throw as soon as it sees "x".
        QTest::newRow("duplicate key, a wrong one replaced")
            << "live" << QByteArray(R"({"num":"x","num":5})") << "num"
            << "5";
        // The reverse case: the earlier good value does not rescue the record, because only the
        // last one counts.
        QTest::newRow("duplicate key, the last one wrong")
            << "live" << QByteArray(R"({"num":5,"num":"x"})") << "num"
            << "TypeError";
        QTest::newRow("user_info not an object, replaced")
            << "auth" << QByteArray(R"({"user_info":"x","user_info":{"auth":1}})") << "user_info/auth"
            << "1";
        // The same rule one level down. The failed auth goes away with the object that held it,
        // and the empty replacement gives the default 0.
        QTest::newRow("wrong auth in a replaced user_info")
            << "auth" << QByteArray(R"({"user_info":{"auth":"x"},"user_info":{}})") << "user_info/auth"
            << "0";

        // Defaults depend on the record type: a missing stream_type is "live" for a channel and
        // "movie" for a movie, and a missing category_id is empty text for channels and series but
        // null for movies.
        QTest::newRow("channel type default") << "live" << QByteArray("{}") << "stream_type"
                                              << "\"live\"";
        QTest::newRow("movie type default") << "vod" << QByteArray("{}") << "stream_type"
                                            << "\"movie\"";
        QTest::newRow("channel category default") << "live" << QByteArray("{}") << "category_id"
                                                  << "\"\"";
        QTest::newRow("series category default") << "series" << QByteArray("{}") << "category_id"
                                                 << "\"\"";
        QTest::newRow("movie category absent") << "vod" << QByteArray("{}") << "category_id"
                                               << "null";
        QTest::newRow("movie category number") << "vod" << QByteArray(R"({"category_id":4})") << "category_id"
                                               << "\"4\"";

        // Text with a comma is split and its pieces are trimmed, so the blank after the comma does
        // not end up in a path.
        QTest::newRow("backdrop comma and space")
            << "series" << QByteArray(R"({"backdrop_path":"a.jpg, b.jpg"})") << "backdrop_path"
            << R"(["a.jpg","b.jpg"])";
        // The empty piece after the last comma is kept, so the list has two elements.
        QTest::newRow("backdrop trailing comma")
            << "series" << QByteArray(R"({"backdrop_path":"a.jpg,"})") << "backdrop_path"
            << R"(["a.jpg",""])";
        // Without a comma nothing is split and nothing is trimmed: the text becomes the only
        // element just as it came.
        QTest::newRow("backdrop single untrimmed")
            << "series" << QByteArray(R"({"backdrop_path":" a.jpg "})") << "backdrop_path"
            << R"([" a.jpg "])";
        // Simple values in an array are turned into text, as they are for text members.
        QTest::newRow("backdrop array")
            << "series" << QByteArray(R"({"backdrop_path":["x",1,true]})") << "backdrop_path"
            << R"(["x","1","true"])";
        // Empty text means no backdrop at all, not a list with one empty path. A number is ignored
        // in the same way.
        QTest::newRow("backdrop empty text")
            << "series" << QByteArray(R"({"backdrop_path":""})") << "backdrop_path"
            << "null";
        QTest::newRow("backdrop number")
            << "series" << QByteArray(R"({"backdrop_path":5})") << "backdrop_path"
            << "null";

        // user_info is written even when the input had none, filled with defaults, and auth is 0
        // then.
        QTest::newRow("auth without user_info") << "auth" << QByteArray("{}") << "user_info/auth"
                                                << "0";
        QTest::newRow("auth defaults without user_info")
            << "auth" << QByteArray("{}") << "user_info/max_connections"
            << "\"0\"";
        QTest::newRow("auth inside user_info")
            << "auth" << QByteArray(R"({"user_info":{"auth":1,"username":"u"}})") << "user_info/auth"
            << "1";
        QTest::newRow("auth quoted") << "auth" << QByteArray(R"({"user_info":{"auth":"1"}})")
                                     << "user_info/auth"
                                     << "1";
        QTest::newRow("auth word") << "auth" << QByteArray(R"({"user_info":{"auth":"ok"}})")
                                   << "user_info/auth"
                                   << "TypeError";
        // A nested record of the wrong shape is an error, unlike an object in a text member, which
        // is just ignored.
        QTest::newRow("user_info not an object")
            << "auth" << QByteArray(R"({"user_info":[1]})") << "user_info"
            << "TypeError";
        QTest::newRow("server_info not an object")
            << "auth" << QByteArray(R"({"server_info":"x"})") << "server_info"
            << "TypeError";
        // Null counts as absent, and an absent server_info is left out of the written JSON instead
        // of being written as null.
        QTest::newRow("server_info null")
            << "auth" << QByteArray(R"({"server_info":null})") << "server_info" << missing;
        QTest::newRow("server_info present")
            << "auth" << QByteArray(R"({"server_info":{"port":80}})") << "server_info/port"
            << "\"80\"";
    }

    void fields() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, json);
        QFETCH(QString, member);
        QFETCH(QString, expected);

        const Outcome outcome = decodeKind(kind, json);
        // A failed decode has no text, so there is no member left to look up.
        if (expected == u"TypeError") {
            QCOMPARE(outcome.error, expected);
            return;
        }
        QCOMPARE(outcome.error, QString());
        QJsonObject object = QJsonDocument::fromJson(outcome.text).object();
        const QStringList path = member.split(u'/');
        // Steps into the parent objects and stops before the last part: for "user_info/auth" it
        // enters user_info once and leaves auth to the checks below. A path of one part skips the
        // loop.
        for (qsizetype i = 0; i + 1 < path.size(); ++i)
            object = object.value(path[i]).toObject();
        if (expected == missing) {
            QVERIFY(!object.contains(path.last()));
            return;
        }
        QVERIFY(object.contains(path.last()));
        // Qt's parser takes only an object or an array at the top level, so the expected value is
        // wrapped: null becomes [null] and element 0 is compared. Comparing values and not texts
        // leaves the number format open.
        const QJsonValue want = QJsonDocument::fromJson("[" + expected.toUtf8() + "]").array().at(0);
        QCOMPARE(object.value(path.last()), want);
    }

    // The message names what the number is: a whole number past 2^63 is no fraction.
    void wrongNumberIsNamed_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("named");
        QTest::newRow("2^63") << QByteArray(R"({"stream_id":9223372036854775808})")
                              << "a number beyond 64 bits";
        // Qt's reader hands over whole numbers beyond 64 bits as doubles, so a large double must
        // not be taken for a fraction.
        QTest::newRow("-2^64") << QByteArray(R"({"stream_id":-18446744073709551616})")
                               << "a number beyond 64 bits";
        QTest::newRow("fraction") << QByteArray(R"({"stream_id":1.5})") << "a fraction";
    }
    void wrongNumberIsNamed() {
        QFETCH(QByteArray, json);
        QFETCH(QString, named);
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        // Qt's reader and simdjson's both have to give the same wording.
        for (const std::function<void()> &decode : std::initializer_list<std::function<void()>>{
                 [&] { VodItemModel::fromJson(object); }, [&] { fromSimdjson<VodItemModel>(json); }}) {
            try {
                decode();
                // QFAIL returns from the test instead of throwing, so the handler below does not
                // swallow it.
                QFAIL("decoded");
            } catch (const TypeError &e) {
                // Only the end of the message is fixed; what comes before it may change freely.
                QVERIFY2(e.message().endsWith(named), qPrintable(e.message()));
            }
        }
    }

    void keyOrder_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("keys");
        // A user record on its own has no auth member. AuthResponse puts one in front of these
        // keys, which authKeyOrder checks.
        QTest::newRow("user") << "user"
                              << QStringList{"username",    "status",     "exp_date",       "is_trial",
                                             "active_cons", "created_at", "max_connections"};
        QTest::newRow("server") << "server"
                                << QStringList{"url",      "port",         "https_port", "server_protocol",
                                               "time_now", "timestamp_now"};
        QTest::newRow("category") << "category" << QStringList{"category_id", "category_name", "parent_id"};
        // The lists are complete and exact, so a member added to a record also needs its place
        // here.
        QTest::newRow("live") << "live" << QStringList{"num",        "name",          "stream_type",
                                                       "stream_id",  "stream_icon",   "epg_channel_id",
                                                       "added",      "category_id",   "custom_sid",
                                                       "tv_archive", "direct_source", "tv_archive_duration"};
        QTest::newRow("vod") << "vod" << QStringList{"num",           "name",         "stream_type",
                                                     "stream_id",     "stream_icon",  "rating",
                                                     "rating_5based", "category_id",  "container_extension",
                                                     "added",         "direct_source"};
        QTest::newRow("series")
            << "series"
            << QStringList{
                   "num",        "name",          "series_id",     "cover",           "plot",
                   "cast",       "director",      "genre",         "releaseDate",     "last_modified",
                   "rating",     "rating_5based", "backdrop_path", "youtube_trailer", "episode_run_time",
                   "category_id"};
    }

    void keyOrder() {
        QFETCH(QString, kind);
        QFETCH(QStringList, keys);
        // Every member is written, in order, also for a record built from an empty object.
        for (const QByteArray &json : {QByteArray("{}"), QJsonDocument(sampleOf(kind)).toJson()}) {
            const Outcome outcome = decodeKind(kind, json);
            QCOMPARE(outcome.error, QString());
            QCOMPARE(keysInOrder(outcome.text), keys);
            // Qt has to accept the text too, and to find as many different keys in it.
            QCOMPARE(QJsonDocument::fromJson(outcome.text).object().keys().size(), keys.size());
        }
    }

    void authKeyOrder() {
        const AuthResponse response = AuthResponse::fromJson(sample("auth"));
        const QByteArray text = response.toJsonText();
        QCOMPARE(keysInOrder(text), (QStringList{"user_info", "server_info"}));
        // Fixes the order inside user_info as well: auth first, then the user's own members.
        QVERIFY2(text.startsWith(R"({"user_info":{"auth":1,"username":"demo","status":"Active","exp_date")"),
                 text.constData());
        // A default response still writes user_info but leaves server_info out, in the fast text
        // and in the Qt object alike.
        QCOMPARE(keysInOrder(AuthResponse().toJsonText()), QStringList{"user_info"});
        QVERIFY(!AuthResponse().toJson().contains("server_info"));
    }

    void roundTrip_data() {
        QTest::addColumn<QString>("kind");
        // User and server records are missing here because the auth sample contains both.
        for (const char *kind : {"auth", "category", "live", "vod", "series"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void roundTrip() {
        QFETCH(QString, kind);
        const QJsonObject json = sample(qPrintable(kind));
        const QByteArray text = QJsonDocument(json).toJson();
        // The record type must be a template argument, hence the chain. A QCOMPARE that fails
        // inside checkRoundTrip() returns only from there, so no later step in this slot may
        // depend on its success.
        if (kind == u"auth")
            checkRoundTrip<AuthResponse>(text);
        else if (kind == u"category")
            checkRoundTrip<CategoryModel>(text);
        else if (kind == u"live")
            checkRoundTrip<LiveChannelModel>(text);
        else if (kind == u"vod")
            checkRoundTrip<VodItemModel>(text);
        else
            checkRoundTrip<SeriesModel>(text);
    }

    // Ties the decoders to known values. A round trip alone would still pass if a member were read
    // and written under the same wrong name.
    void sampleValues() {
        const LiveChannelModel channel = LiveChannelModel::fromJson(sample("live"));
        QCOMPARE(channel.streamId, 1207);
        QCOMPARE(channel.tvArchiveDuration, std::optional<qint64>(3));
        QCOMPARE(channel.name, QString::fromUtf8("Arte HD \u00e9\u00e8 \U0001F4FA"));
        // Empty text in the sample is a value that is present, not nullopt.
        QCOMPARE(channel.customSid, std::optional<QString>(QString()));
        const VodItemModel movie = fromSimdjson<VodItemModel>(QJsonDocument(sample("vod")).toJson());
        QCOMPARE(movie.rating, std::optional<double>(8.4));
        QCOMPARE(movie.rating5based, std::optional<QString>("4.2"));
        QCOMPARE(movie.categoryId, std::nullopt);
        const AuthResponse auth = AuthResponse::fromJson(sample("auth"));
        // auth is written inside user_info but kept in the response itself, next to userInfo.
        QCOMPARE(auth.auth, 1);
        QCOMPARE(auth.userInfo.activeCons, QString("0"));
        QCOMPARE(auth.serverInfo->timestampNow, QString("1700000000"));
    }

    void isExpired_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("expired");
        // Read once while the rows are built. The past rows stay past as the clock moves on, and
        // the row set an hour ahead leaves 3600 s for the test to run.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // An expiry that is absent or unreadable counts as not expired, so such an account is not
        // shut out.
        QTest::newRow("null") << QByteArray(R"({"exp_date":null})") << false;
        QTest::newRow("missing") << QByteArray("{}") << false;
        QTest::newRow("empty") << QByteArray(R"({"exp_date":""})") << false;
        QTest::newRow("word") << QByteArray(R"({"exp_date":"never"})") << false;
        QTest::newRow("fraction") << QByteArray(R"({"exp_date":"1.5"})") << false;
        QTest::newRow("one second ago")
            << QByteArray("{\"exp_date\":\"" + QByteArray::number(now - 1) + "\"}") << true;
        QTest::newRow("one second ago, number")
            << QByteArray("{\"exp_date\":" + QByteArray::number(now - 1) + "}") << true;
        QTest::newRow("blanks around")
            << QByteArray("{\"exp_date\":\" " + QByteArray::number(now - 1) + " \"}") << true;
        QTest::newRow("in an hour") << QByteArray("{\"exp_date\":\"" + QByteArray::number(now + 3600) + "\"}")
                                    << false;
        // A negative number is still a readable time, five seconds before 1970, and so lies in the
        // past.
        QTest::newRow("before 1970") << QByteArray(R"({"exp_date":"-5"})") << true;
        // Roughly three million years ahead. It fits into 64 bits, while the next row does not;
        // neither may overflow into a date in the past.
        QTest::newRow("beyond dates") << QByteArray(R"({"exp_date":"99999999999999"})") << false;
        QTest::newRow("beyond 64 bits") << QByteArray(R"({"exp_date":"99999999999999999999999"})") << false;
    }

    void isExpired() {
        QFETCH(QByteArray, json);
        QFETCH(bool, expired);
        QCOMPARE(UserInfo::fromJson(QJsonDocument::fromJson(json).object()).isExpired(), expired);
        QCOMPARE(fromSimdjson<UserInfo>(json).isExpired(), expired);
    }

    void textEscapes() {
        LiveChannelModel channel;
        // Covers characters with a short escape, control characters without one, and text of two,
        // three and four UTF-8 bytes. The lone surrogate is appended as a QChar because a UTF-8
        // literal cannot hold it.
        channel.name = QString::fromUtf8("q\"b\\s/\n\t\r\b\f\x01\x1f é 中 \U0001F600") + QChar(0xd800);
        channel.streamIcon = QString();
        const QByteArray text = channel.toJsonText();
        QJsonParseError error;
        const QJsonDocument parsed = QJsonDocument::fromJson(text, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        // A lone surrogate has no UTF-8 form and becomes U+FFFD.
        QString expectedName = channel.name;
        expectedName.back() = QChar(0xfffd);
        // Both parsers have to undo the escapes, so a mistake that one of them tolerates still
        // shows up in the other.
        QCOMPARE(parsed.object().value("name").toString(), expectedName);
        QCOMPARE(fromSimdjson<LiveChannelModel>(text).name, expectedName);
        // A null QString put into the member counts as empty text and is written as "", not as
        // null.
        QCOMPARE(parsed.object().value("stream_icon"), QJsonValue(QString()));
    }

    void doublesReadBackEqual_data() {
        QTest::addColumn<double>("rating");
        // 0.1 and one third have no exact binary form, so too few written digits would read back
        // as a neighbouring value. 5e-324 is the smallest positive double, and 8.0 may be written
        // without a decimal point yet has to return as the same number.
        QTest::newRow("tenth") << 0.1;
        QTest::newRow("third") << 1.0 / 3.0;
        QTest::newRow("whole") << 8.0;
        QTest::newRow("large") << 1e20;
        QTest::newRow("tiny") << 5e-324;
        QTest::newRow("negative") << -7.25;
    }

    void doublesReadBackEqual() {
        QFETCH(double, rating);
        VodItemModel movie;
        movie.rating = rating;
        // Whole records are compared through their own ==, not with the tolerance QCOMPARE applies
        // to plain doubles.
        QCOMPARE(fromSimdjson<VodItemModel>(movie.toJsonText()), movie);
        QCOMPARE(VodItemModel::fromJson(QJsonDocument::fromJson(movie.toJsonText()).object()), movie);
    }

    void liveList_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty array") << QByteArray("[]") << QList<qint64>{} << QString();
        // The list keeps the order of the reply and is not sorted by id: 3, 1, 2. The quoted id
        // counts like the bare ones.
        QTest::newRow("reply order") << QByteArray(R"([{"stream_id":3},{"stream_id":"1"},{"stream_id":2}])")
                                     << QList<qint64>{3, 1, 2} << QString();
        QTest::newRow("blanks around")
            << QByteArray(" \n[{\"stream_id\":4}]\n ") << QList<qint64>{4} << QString();
        // What panels send for a refused account is no list: an empty one would wipe the cache.
        QTest::newRow("object") << QByteArray(R"({"user_info":{"auth":0}})") << QList<qint64>{}
                                << "TypeError";
        QTest::newRow("empty object") << QByteArray("{}") << QList<qint64>{} << "TypeError";
        QTest::newRow("null") << QByteArray("null") << QList<qint64>{} << "TypeError";
        QTest::newRow("string") << QByteArray(R"("Access denied")") << QList<qint64>{} << "TypeError";
        // Missing, null and "0" all come out as id 0 and mean "no id"; such records are dropped
        // without an error.
        QTest::newRow("records without id left out")
            << QByteArray(R"([{"a":1},{"stream_id":7},{"stream_id":null},{"stream_id":"0"}])")
            << QList<qint64>{7} << QString();
        // If dropping them leaves nothing of a list that had elements, that is an error, so it can
        // be told from a reply that really is [].
        QTest::newRow("no record with an id")
            << QByteArray(R"([{"a":1},{"name":"x"}])") << QList<qint64>{} << "TypeError";
        QTest::newRow("empty body") << QByteArray() << QList<qint64>{} << "FormatError";
        QTest::newRow("html") << QByteArray("<html>502</html>") << QList<qint64>{} << "FormatError";
        // The first record is complete, yet the cut end fails the whole list; no partial result is
        // returned.
        QTest::newRow("cut array") << QByteArray(R"([{"stream_id":1},{"stream_id")") << QList<qint64>{}
                                   << "FormatError";
        // Malformed text is a FormatError even if it starts like an object, whereas a well-formed
        // object is a TypeError.
        QTest::newRow("broken object") << QByteArray(R"({"a":)") << QList<qint64>{} << "FormatError";
        QTest::newRow("trailing text")
            << QByteArray(R"([{"stream_id":1}] x)") << QList<qint64>{} << "FormatError";
        QTest::newRow("number element")
            << QByteArray(R"([{"stream_id":1},5])") << QList<qint64>{} << "TypeError";
        QTest::newRow("null element") << QByteArray("[null]") << QList<qint64>{} << "TypeError";
        // One wrong record fails the list, although a record without an id is merely left out.
        QTest::newRow("bad record") << QByteArray(R"([{"stream_id":1},{"num":"one"}])") << QList<qint64>{}
                                    << "TypeError";
        QTest::newRow("quoted archive duration")
            << QByteArray(R"([{"stream_id":1,"tv_archive":"1","tv_archive_duration":"3"}])")
            << QList<qint64>{1} << QString();
    }

    void liveList() {
        QFETCH(QByteArray, json);
        QFETCH(QList<qint64>, ids);
        QFETCH(QString, error);
        try {
            const QList<LiveChannelModel> channels = parseLiveChannelList(json);
            // Reached only when parsing succeeded. In a row that expects an error, the empty
            // string differs from its name and the test fails here.
            QCOMPARE(QString(), error);
            QList<qint64> got;
            for (const LiveChannelModel &channel : channels)
                got.append(channel.streamId);
            QCOMPARE(got, ids);
        } catch (const TypeError &) {
            // The reverse check: error is empty in the rows that expect a list, so an unexpected
            // exception fails the comparison.
            QCOMPARE(QStringLiteral("TypeError"), error);
        } catch (const FormatError &) {
            QCOMPARE(QStringLiteral("FormatError"), error);
        }
    }

    void movieAndSeriesLists() {
        const QList<VodItemModel> movies =
            parseVodItemList(R"([{"stream_id":"8","rating":"6.1"},{"stream_id":2,"category_id":null}])");
        QCOMPARE(movies.size(), 2);
        QCOMPARE(movies[0].streamId, 8);
        QCOMPARE(movies[0].rating, std::optional<double>(6.1));
        QCOMPARE(movies[1].categoryId, std::nullopt);
        const QList<SeriesModel> series = parseSeriesList(R"([{"series_id":5,"backdrop_path":"a, b"}])");
        QCOMPARE(series.size(), 1);
        QCOMPARE(series[0].backdropPath, std::optional<QStringList>(QStringList{"a", "b"}));
        // The fraction in the id passes through the list function as the same error type a single
        // record gives.
        QVERIFY_THROWS_EXCEPTION(TypeError, parseSeriesList(R"([{"series_id":1.5}])"));
    }

    void listInPieces() {
        QByteArray json = "[";
        // 4500 records with the ids 1 to 4500, so an id also tells its place in the list: index +
        // 1.
        for (int id = 1; id <= 4500; ++id)
            json += (id > 1 ? "," : "") + QByteArray(R"({"stream_id":)") + QByteArray::number(id) + "}";
        json += "]";
        QList<qint64> expected(4500);
        std::iota(expected.begin(), expected.end(), 1);
        QList<qint64> whole;
        for (const VodItemModel &movie : parseVodItemList(json))
            whole.append(movie.streamId);
        QCOMPARE(whole, expected);

        // The sink can be called from several threads at once, so the shared map is guarded.
        std::mutex mutex;
        // Sorted by the index of each piece's first record, since the pieces may arrive in any
        // order.
        std::map<qsizetype, QList<qint64>> pieces;
        decodeVodItemList(json, 1000, [&](qsizetype first, QList<VodItemModel> &&records) {
            // The ids are gathered before the lock is taken, so decoding threads wait for each
            // other only while a finished list is stored.
            QList<qint64> ids;
            for (const VodItemModel &movie : records)
                ids.append(movie.streamId);
            const std::lock_guard lock(mutex);
            pieces[first] = ids;
        });
        QList<qint64> joined;
        for (const auto &[first, ids] : pieces) {
            // Each piece has to start where the ones before it end. With 1000 records a piece, the
            // starts are 0, 1000, 2000, 3000 and 4000, and a gap or an overlap would break the
            // chain.
            QCOMPARE(first, joined.size());
            joined += ids;
        }
        QCOMPARE(joined, expected);

        // The list's shape is settled before the first piece; a failing record before the return.
        std::atomic<int> handed{0};
        const RecordPieceSink<VodItemModel> count = [&](qsizetype, QList<VodItemModel> &&) { ++handed; };
        // With one record per piece, the good records before the error would each make a piece of
        // their own, so any piece handed over too early is counted.
        QVERIFY_THROWS_EXCEPTION(TypeError,
                                 decodeVodItemList(R"([{"stream_id":1},{"stream_id":2},7])", 1, count));
        QVERIFY_THROWS_EXCEPTION(
            FormatError, decodeVodItemList(R"([{"stream_id":1},{"stream_id":2},{"stream_id")", 1, count));
        QVERIFY_THROWS_EXCEPTION(FormatError, decodeVodItemList(R"([{"stream_id":1}] x)", 1, count));
        QCOMPARE(handed.load(), 0);
        QVERIFY_THROWS_EXCEPTION(
            TypeError, decodeVodItemList(R"([{"stream_id":1},{"num":"one"},{"stream_id":3}])", 1, count));
        // The two good records may or may not have been handed over before the error, depending on
        // how the threads run; the bad one never is. A sink must therefore be ready for pieces of
        // a list that fails in the end.
        QVERIFY(handed.load() <= 2);
        // The call before may have left a count, and the next check needs to start from zero.
        handed = 0;
        QVERIFY_THROWS_EXCEPTION(TypeError, decodeVodItemList(R"({"user_info":{}})", 1, count));
        QCOMPARE(handed.load(), 0);
    }

    // Of two bad records in different pieces, the first in the list is the one reported, though
    // another thread meets the second sooner: a fraction ends the first piece, a malformed literal
    // starts the second.
    void firstBadRecordReported() {
        QByteArray json = "[";
        // Writes 49,999 good records, so the fraction is number 50,000, the last of the first
        // piece, and the malformed literal opens the second.
        for (int id = 1; id < 50000; ++id)
            json += QByteArray(R"({"stream_id":)") + QByteArray::number(id) + "},";
        json += R"({"stream_id":1.5},{"stream_id":nul}])";
        const RecordPieceSink<VodItemModel> ignore = [](qsizetype, QList<VodItemModel> &&) {};
        // The two faults are told apart by their exception type: TypeError belongs to the
        // fraction, which comes first in the list.
        QVERIFY_THROWS_EXCEPTION(TypeError, decodeVodItemList(json, 50000, ignore));
        // This call sets no piece size, and the same record has to be reported.
        QVERIFY_THROWS_EXCEPTION(TypeError, parseVodItemList(json));
    }

    void categoryList() {
        // Categories are parsed from a Qt array that is already decoded, not from raw text like
        // the other lists.
        const QJsonArray array =
            QJsonDocument::fromJson(R"([{"category_id":"9","category_name":"B"},{"category_id":"1"}])")
                .array();
        const QList<CategoryModel> categories = parseCategoryList(array);
        QCOMPARE(categories.size(), 2);
        QCOMPARE(categories[0].categoryId, QString("9"));
        // A missing name gives empty text and does not drop the record.
        QCOMPARE(categories[1].categoryName, QString());
        QVERIFY_THROWS_EXCEPTION(TypeError, parseCategoryList(QJsonArray{QJsonObject{}, 5}));
    }

private:
    // Takes one sample through both readers and both writers, with the record from Qt's reader as
    // the reference. The order helps to place a fault: first the readers against each other, then
    // the Qt object written and read back, then the fast text.
    template <typename R> void checkRoundTrip(const QByteArray &source) {
        const QJsonObject object = QJsonDocument::fromJson(source).object();
        const R record = R::fromJson(object);
        QCOMPARE(fromSimdjson<R>(source), record);
        QCOMPARE(R::fromJson(record.toJson()), record);
        QCOMPARE(fromSimdjson<R>(record.toJsonText()), record);
        // The fast text and the Qt object hold the same JSON.
        QCOMPARE(QJsonDocument::fromJson(record.toJsonText()).object(), record.toJson());
    }
};

// The tests need no windows, so main() is built around a QCoreApplication. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(RecordsTest)
#include "records_test.moc"
