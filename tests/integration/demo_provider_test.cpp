// The demo provider, run as a process on loopback, answered over HTTP as the app will ask it.
#include "demo_provider.h"

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimeZone>
#include <QtTest>

namespace {
// Everything a test needs from one finished exchange, copied out of the reply so that the
// QNetworkReply can be destroyed before the checks run.
struct Got {
    // Stays 0 when no HTTP status line arrived, because the missing attribute converts to 0.
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // Tells a reply whose headers came through apart from one cut off before them;
    // delayedHeaders() and stalledBody() differ in this flag.
    bool headersSeen = false;
    QByteArray contentType;
    QByteArray contentRange;
    QByteArray retryAfter;
    // -1 means the header was absent, so an announced length of 0 can still be told apart.
    qint64 contentLength = -1;
    int pieces = 0; // how many times more of the body arrived

    // The body is parsed again on each call. A body that is not valid JSON gives a null document,
    // so object() and array() then return empty containers and the checks on their contents fail
    // instead of crashing.
    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
    QJsonObject object() const { return json().object(); }
    QJsonArray array() const { return json().array(); }
};
} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot named like another
// plus "_data" supplies its rows instead of being a test. The helpers sit under plain private so
// that they are not run as tests.
class DemoProviderTest : public QObject {
    Q_OBJECT

private:
    // Two provider processes shared by the tests, one in the default mode and one started with
    // "--mode xui". They exist only from initTestCase() on, so the helpers that dereference them
    // must not be used earlier. Tests that need other options start a process of their own.
    std::unique_ptr<DemoProvider> m_xc, m_xui;
    QNetworkAccessManager m_nam;

    // Only the exact text "xui" picks the second process; every other value, a mistyped one
    // included, falls to the default one.
    DemoProvider &provider(const QString &mode) { return mode == u"xui" ? *m_xui : *m_xc; }

    // Sends one GET and blocks until it ends, running the event loop meanwhile. A failed or
    // timed-out request still returns a Got, with error set, so each caller decides what counts as
    // failure.
    Got get(const QString &url, const QList<QPair<QByteArray, QByteArray>> &headers = {},
            int timeoutMs = 30000) {
        QNetworkRequest request{QUrl(url)};
        // The transfer time-out limits the silence between pieces of data, not the whole duration,
        // so a slow but steady reply is allowed to finish.
        request.setTransferTimeout(timeoutMs);
        for (const auto &h : headers)
            request.setRawHeader(h.first, h.second);
        // The caller of QNetworkAccessManager::get() has to dispose of the reply; the unique_ptr
        // does so on return, after the fields below have been copied out.
        std::unique_ptr<QNetworkReply> reply(m_nam.get(request));
        Got got;
        // metaDataChanged alone is not taken as proof of headers: only a valid status code sets
        // the flag.
        connect(reply.get(), &QNetworkReply::metaDataChanged, this, [&] {
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                got.headersSeen = true;
        });
        // Only counts the signals and reads nothing, so the whole body is still buffered for
        // readAll() below.
        connect(reply.get(), &QNetworkReply::readyRead, this, [&] { ++got.pieces; });
        // The spy is created before isFinished() is tested. A reply that has already finished will
        // not emit again, and waiting for it would use up the whole time.
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        // The wait lasts 15 seconds longer than the transfer time-out, so that the reply's own
        // time-out comes first and leaves an error to report: with timeoutMs 1000 the wait could
        // last 16000 ms, but a silent server ends it after about 1000.
        if (!reply->isFinished())
            finished.wait(timeoutMs + 15000);
        got.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        got.body = reply->readAll();
        got.error = reply->error();
        got.contentType = reply->rawHeader("Content-Type");
        got.contentRange = reply->rawHeader("Content-Range");
        got.retryAfter = reply->rawHeader("Retry-After");
        // Without this test a missing header would convert to 0 and look like an empty body.
        if (reply->hasRawHeader("Content-Length"))
            got.contentLength = reply->rawHeader("Content-Length").toLongLong();
        return got;
    }

    // Fetches one action as the account "demo" and returns its array. An answer that is not an
    // array comes back as an empty one, so callers check the size or look for particular entries.
    QJsonArray list(const QString &mode, const QString &action) {
        const Got got = get(provider(mode).playerApi(u"demo"_qs, u"demo"_qs, action));
        // QCOMPARE leaves the enclosing function with a bare return, which does not compile in a
        // function that returns a value; the lambda gives it a void one. A wrong status is
        // therefore recorded as a failure while list() itself carries on and returns what it got.
        [&] { QCOMPARE(got.status, 200); }();
        return got.array();
    }

    // Reads the zone from the default provider's sign-in answer. shortGuide() uses it for both
    // modes, so it relies on the two processes reporting times in the same zone. An unknown zone
    // name gives an invalid QTimeZone.
    QTimeZone serverZone() {
        const QJsonObject info = get(m_xc->playerApi()).object().value(u"server_info").toObject();
        return QTimeZone(info.value(u"timezone").toString().toUtf8());
    }

    // A series with a season 2 (so its seasons are never just 0 and 1), found through xui, whose
    // episodes are always keyed by season.
    QString seriesWithSeasonTwo() {
        // Tries the ids in order, one request each, and stops at the first series with a key "2".
        // The id is then used with the default provider as well, so seriesInfo() and vodFiles()
        // depend on both processes having the same series under the same id.
        for (int id = 1; id <= 50; ++id) {
            const QJsonObject eps =
                get(m_xui->playerApi() + u"&action=get_series_info&series_id="_qs + QString::number(id))
                    .object()
                    .value(u"episodes")
                    .toObject();
            if (eps.contains(u"2"))
                return QString::number(id);
        }
        // The empty result means that none of the 50 series fits; both callers check for it before
        // they build an address.
        return {};
    }

    // Returns the first match in list order, or an empty object when nothing matches. Fields read
    // from an empty object give defaults, such as 0 for an id, so a caller has to test the result
    // if a match is not certain.
    QJsonObject firstWhere(const QJsonArray &items, const std::function<bool(const QJsonObject &)> &pred) {
        for (const QJsonValue &v : items)
            if (pred(v.toObject()))
                return v.toObject();
        return {};
    }

private slots:
    // Runs once before the tests. If a check fails here, Qt Test skips all the test functions, so
    // none of them meets a provider that did not start.
    void initTestCase() {
        m_xc = std::make_unique<DemoProvider>();
        QVERIFY2(m_xc->isRunning(), qPrintable(m_xc->errorString()));
        m_xui = std::make_unique<DemoProvider>(QStringList{"--mode", "xui"});
        QVERIFY2(m_xui->isRunning(), qPrintable(m_xui->errorString()));
        // The pattern is anchored at both ends, which also rules out a trailing slash. The tests
        // rely on that, since they append paths that begin with "/" straight to url().
        QVERIFY(QRegularExpression(u"^http://127\\.0\\.0\\.1:\\d+$"_qs).match(m_xc->url()).hasMatch());
    }

    // Runs after each test and after each data row, even a failed one. It stops a fault from
    // reaching the next row and zeroes the request counters, which requestCounts() expects to find
    // empty. Providers started inside a test are not touched.
    void cleanup() {
        QVERIFY(m_xc->resetFaults());
        QVERIFY(m_xui->resetFaults());
    }

    // --- player API shapes ------------------------------------------------------------------

    void categories_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("count");
        // The mode goes into the row name so that names stay unique, "xc vod" beside "xui vod",
        // and a single row can be picked on the command line.
        for (const char *mode : {"xc", "xui"}) {
            QTest::addRow("%s live", mode) << mode << "get_live_categories" << 12;
            QTest::addRow("%s vod", mode) << mode << "get_vod_categories" << 20;
            QTest::addRow("%s series", mode) << mode << "get_series_categories" << 10;
        }
    }
    void categories() {
        QFETCH(QString, mode);
        QFETCH(QString, action);
        QFETCH(int, count);
        const QJsonArray cats = list(mode, action);
        QCOMPARE(cats.size(), count);
        // Both flags are gathered over the whole list: one matching name is enough, but every
        // list, in both modes, must have one of each kind.
        bool arabic = false, restricted = false;
        for (const QJsonValue &v : cats) {
            const QJsonObject c = v.toObject();
            QVERIFY(c.value(u"category_id").isString());
            QVERIFY(c.value(u"category_name").isString());
            QVERIFY(c.value(u"parent_id").isDouble());
            const QString name = c.value(u"category_name").toString();
            // The class covers the Arabic block, U+0600 to U+06FF, so a single Arabic letter
            // anywhere in the name counts.
            arabic |= name.contains(QRegularExpression(u"[\\x{0600}-\\x{06FF}]"_qs));
            restricted |= name.contains(u"18+") || name.contains(u"XXX") || name.contains(u"ADULT");
        }
        QVERIFY(arabic);
        QVERIFY(restricted);
    }

    void fullLists_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("idKey");
        QTest::addColumn<int>("count");
        // The id field differs by list: series carry series_id, while channels and movies carry
        // stream_id.
        for (const char *mode : {"xc", "xui"}) {
            QTest::addRow("%s live", mode) << mode << "get_live_streams"
                                           << "stream_id" << 150;
            QTest::addRow("%s vod", mode) << mode << "get_vod_streams"
                                          << "stream_id" << 1500;
            QTest::addRow("%s series", mode) << mode << "get_series"
                                             << "series_id" << 200;
        }
    }
    void fullLists() {
        QFETCH(QString, mode);
        QFETCH(QString, action);
        QFETCH(QString, idKey);
        QFETCH(int, count);
        const Got got = get(provider(mode).playerApi(u"demo"_qs, u"demo"_qs, action));
        QCOMPARE(got.status, 200);
        // Only the start is compared, so a charset after the type is accepted.
        QVERIFY(got.contentType.startsWith("application/json"));
        // PHP's encoder: "/" escaped, non-ASCII as \u escapes, no raw UTF-8 at all.
        QVERIFY(got.body.contains("http:\\/\\/127.0.0.1"));
        // Looks for the literal characters of an escape, not for a decoded letter. Arabic letters
        // from U+0600 to U+06FF are all written with this prefix.
        QVERIFY(got.body.contains("\\u06"));
        // The cast matters where char is signed: a raw byte 0xD8 would be -40, pass as less than
        // 0x80 and hide unescaped UTF-8.
        QVERIFY(std::all_of(got.body.begin(), got.body.end(), [](char c) { return uchar(c) < 0x80; }));
        const QJsonArray items = got.array();
        QCOMPARE(items.size(), count);
        // A set drops duplicates, so the size check after the loop shows that the ids are unique:
        // two movies sharing an id would give 1499 instead of 1500.
        QSet<qint64> ids;
        for (const QJsonValue &v : items) {
            const QJsonObject o = v.toObject();
            QVERIFY(o.value(u"num").isDouble());
            QVERIFY(o.value(idKey).isDouble());
            ids.insert(o.value(idKey).toInteger());
            const QJsonValue cat = o.value(u"category_id");
            // Category ids are text although stream ids are numbers. Null is accepted for live
            // channels only.
            QVERIFY(cat.isString() || (action == u"get_live_streams" && cat.isNull()));
            // Series carry last_modified where channels and movies carry added. Both must be text
            // holding a number; text that is not a number converts to 0 and fails the comparison.
            const QJsonValue time = o.value(action == u"get_series" ? u"last_modified" : u"added");
            QVERIFY(time.isString() && time.toString().toLongLong() > 1000000000);
        }
        QCOMPARE(ids.size(), count);
    }

    // In this mode the type of tv_archive_duration follows tv_archive: the number 0 for a channel
    // without an archive, a positive number written as text for one with it. A reader that handles
    // only one type would miss the other.
    void liveQuirks() {
        const QJsonArray channels = list(u"xc"_qs, u"get_live_streams"_qs);
        bool offAsNumber = false, onAsText = false, nullCategory = false;
        for (const QJsonValue &v : channels) {
            const QJsonObject c = v.toObject();
            QVERIFY(c.value(u"tv_archive").isDouble());
            const QJsonValue d = c.value(u"tv_archive_duration");
            if (c.value(u"tv_archive").toInt() == 0) {
                QVERIFY(d.isDouble() && d.toInt() == 0);
                offAsNumber = true;
            } else {
                QVERIFY(d.isString() && d.toString().toInt() > 0);
                onAsText = true;
            }
            // Channels with a null category have to occur as well, so that code reading the list
            // meets them.
            nullCategory |= c.value(u"category_id").isNull();
        }
        // The flags show that the loop met every form; without them an empty or uniform list would
        // pass.
        QVERIFY(offAsNumber);
        QVERIFY(onAsText);
        QVERIFY(nullCategory);
    }

    void liveByCategory() {
        const QJsonArray all = list(u"xc"_qs, u"get_live_streams"_qs);
        // Taking the category from a listed channel guarantees that at least that channel should
        // match the filter.
        const QString category = all.at(0).toObject().value(u"category_id").toString();
        const QJsonArray some =
            get(m_xc->playerApi() + u"&action=get_live_streams&category_id="_qs + category).array();
        QVERIFY(!some.isEmpty());
        // The filtered list must be strictly smaller, which fails if the parameter is ignored and
        // everything is returned.
        QVERIFY(some.size() < all.size());
        for (const QJsonValue &v : some)
            QCOMPARE(v.toObject().value(u"category_id").toString(), category);
        // A category that does not exist gives no channels, not the full list.
        QCOMPARE(get(m_xc->playerApi() + u"&action=get_live_streams&category_id=999999"_qs).array().size(),
                 0);
    }

    void ratingForm_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("action");
        for (const char *action : {"get_vod_streams", "get_series"}) {
            QTest::addRow("xc %s", action) << "xc" << action;
            QTest::addRow("xui %s", action) << "xui" << action;
        }
    }
    // The type of the rating depends on the mode: always a number in xui, always text in xc, where
    // it may also be empty.
    void ratingForm() {
        QFETCH(QString, mode);
        QFETCH(QString, action);
        bool empty = false, text = false;
        for (const QJsonValue &v : list(mode, action)) {
            const QJsonValue r = v.toObject().value(u"rating");
            if (mode == u"xui") {
                QVERIFY(r.isDouble());
            } else {
                QVERIFY(r.isString());
                empty |= r.toString().isEmpty();
                // Empty text converts to 0 and so does not count here, while "7.5" does. Together
                // the two flags require both rated and unrated titles.
                text |= r.toString().toDouble() > 0;
            }
        }
        // Only the text form can be empty, so the flags are checked for xc alone.
        if (mode == u"xc") {
            QVERIFY(empty);
            QVERIFY(text);
        }
    }

    // The same field comes in three forms, a filled array, empty text and null, and the list must
    // contain each at least once. The loop only collects; a value of some fourth form would not
    // fail it.
    void backdropVariants() {
        bool array = false, empty = false, null = false;
        for (const QJsonValue &v : list(u"xc"_qs, u"get_series"_qs)) {
            const QJsonValue b = v.toObject().value(u"backdrop_path");
            array |= b.isArray() && !b.toArray().isEmpty();
            empty |= b.isString() && b.toString().isEmpty();
            null |= b.isNull();
        }
        QVERIFY(array);
        QVERIFY(empty);
        QVERIFY(null);
    }

    void vodInfo_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("xc") << "xc";
        QTest::newRow("xui") << "xui";
    }
    // Takes the first movie of the list and asks for its details, so that the two answers can be
    // compared without a fixed id.
    void vodInfo() {
        QFETCH(QString, mode);
        DemoProvider &p = provider(mode);
        const QJsonObject movie = list(mode, u"get_vod_streams"_qs).at(0).toObject();
        // Goes through an integer because JSON numbers are doubles, and the address needs plain
        // digits.
        const QString id = QString::number(movie.value(u"stream_id").toInteger());
        const QJsonObject reply = get(p.playerApi() + u"&action=get_vod_info&vod_id="_qs + id).object();
        const QJsonObject info = reply.value(u"info").toObject();
        QVERIFY(!info.value(u"name").toString().isEmpty());
        // Either spelling of the key is accepted.
        QVERIFY(info.contains(u"releasedate") || info.contains(u"release_date"));
        QVERIFY(info.value(u"tmdb_id").isString());
        // Two digits are required in each part: "01:45:00" passes, "1:45:00" does not.
        QVERIFY(
            info.value(u"duration").toString().contains(QRegularExpression(u"^\\d\\d:\\d\\d:\\d\\d$"_qs)));
        const QJsonObject data = reply.value(u"movie_data").toObject();
        // Comparing the QJsonValue objects checks the type as well as the value, so an id that
        // turned into text would fail.
        QCOMPARE(data.value(u"container_extension"), movie.value(u"container_extension"));
        QCOMPARE(data.value(u"stream_id"), movie.value(u"stream_id"));

        const Got unknown = get(p.playerApi() + u"&action=get_vod_info&vod_id=987654321"_qs);
        // For an unknown movie, info is an empty array where it is otherwise an object. The bytes
        // are compared because object() would turn either form into the same empty object.
        QCOMPARE(unknown.body, QByteArray("{\"info\":[]}"));
    }

    void seriesInfo_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("id");
        // "object" means seasons keyed by number, "list" an array of season arrays, "none" a reply
        // without the episodes key, and "bare" a body that is nothing but an empty array.
        QTest::addColumn<QString>("episodes"); // object, list, none, bare
        // Series 4 has exactly the seasons 0 and 1.
        QTest::newRow("xc seasons 0 and 1") << "xc"
                                            << "4"
                                            << "list";
        QTest::newRow("xui seasons 0 and 1") << "xui"
                                             << "4"
                                             << "object";
        // "more" is not an id; seriesInfo() replaces it with that of a series that has a season 2.
        // PHP's encoder writes an array as a JSON list only when its keys run 0, 1, 2 and so on,
        // so which seasons exist decides the shape.
        QTest::newRow("xc more seasons") << "xc"
                                         << "more"
                                         << "object";
        QTest::newRow("xui more seasons") << "xui"
                                          << "more"
                                          << "object";
        QTest::newRow("xc unknown") << "xc"
                                    << "999999"
                                    << "bare";
        QTest::newRow("xui unknown") << "xui"
                                     << "999999"
                                     << "none";
    }
    void seriesInfo() {
        QFETCH(QString, mode);
        QFETCH(QString, id);
        QFETCH(QString, episodes);
        // QFETCH makes a local copy, so the placeholder can be overwritten without changing the
        // row.
        if (id == u"more")
            id = seriesWithSeasonTwo();
        QVERIFY(!id.isEmpty());
        const Got got = get(provider(mode).playerApi() + u"&action=get_series_info&series_id="_qs + id);
        QCOMPARE(got.status, 200);
        // This answer has no outer object at all, so it must be handled before the body is read as
        // one.
        if (episodes == u"bare") {
            QCOMPARE(got.body, QByteArray("[]"));
            return;
        }
        const QJsonObject reply = got.object();
        const QJsonObject info = reply.value(u"info").toObject();
        // For an unknown series xui still sends the info keys, each with the value null. The check
        // that info is not empty keeps the loop from passing without looking at anything.
        if (episodes == u"none") {
            QVERIFY(!reply.contains(u"episodes"));
            QVERIFY(!info.isEmpty());
            for (const QJsonValue &v : info)
                QVERIFY(v.isNull());
            return;
        }
        QVERIFY(!info.value(u"name").toString().isEmpty());
        const QJsonValue eps = reply.value(u"episodes");
        // Both shapes are reduced to a list of season arrays, so the episode checks below are
        // written once.
        QList<QJsonArray> seasons;
        if (episodes == u"list") {
            QVERIFY(eps.isArray());
            QCOMPARE(eps.toArray().size(), 2);
            for (const QJsonValue &s : eps.toArray())
                seasons.append(s.toArray());
        } else {
            QVERIFY(eps.isObject());
            const QJsonObject byKey = eps.toObject();
            // keys() is sorted, so the order is fixed. The extra parentheses stop the macro from
            // splitting its argument at the comma inside the braces.
            if (id == u"4")
                QCOMPARE(byKey.keys(), (QStringList{"0", "1"}));
            for (const QJsonValue &s : byKey)
                seasons.append(s.toArray());
        }
        // as_const keeps the range-for from detaching the Qt container, which would copy it if it
        // were shared.
        for (const QJsonArray &season : std::as_const(seasons)) {
            QVERIFY(!season.isEmpty());
            for (const QJsonValue &v : season) {
                const QJsonObject e = v.toObject();
                // Episode ids are text, unlike the numeric stream_id of a movie; vodFiles() reads
                // them accordingly.
                QVERIFY(e.value(u"id").isString());
                QVERIFY(!e.value(u"title").toString().isEmpty());
                // QJsonValue::toInt() gives 0 for text. Going through QVariant accepts both 3 and
                // "3".
                QVERIFY(e.value(u"episode_num").toVariant().toInt() > 0);
                const QString ext = e.value(u"container_extension").toString();
                QVERIFY(ext == u"mp4" || ext == u"mkv");
                QVERIFY(!e.value(u"info").toObject().value(u"duration").toString().isEmpty());
            }
        }
    }

    // --- guides -------------------------------------------------------------------------------

    void shortGuide_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("xc") << "xc";
        QTest::newRow("xui") << "xui";
    }
    // Checks that the programme on now comes first, that the next one follows without a gap, and
    // that the readable times are the timestamps written in the server's zone.
    void shortGuide() {
        QFETCH(QString, mode);
        const QTimeZone zone = serverZone();
        QVERIFY(zone.isValid());
        // The zone has to be away from UTC at this moment. Otherwise the text comparisons below
        // could not tell local time from UTC.
        QVERIFY(zone.offsetFromUtc(QDateTime::currentDateTimeUtc()) != 0);
        // Only channels whose epg_channel_id is text are considered, since the test needs one with
        // a guide.
        const QJsonObject channel = firstWhere(list(mode, u"get_live_streams"_qs), [](const QJsonObject &c) {
            return c.value(u"epg_channel_id").isString();
        });
        const QString id = QString::number(channel.value(u"stream_id").toInteger());
        const QJsonArray listings =
            get(provider(mode).playerApi() + u"&action=get_short_epg&stream_id="_qs + id + u"&limit=2"_qs)
                .object()
                .value(u"epg_listings")
                .toArray();
        QCOMPARE(listings.size(), 2);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QJsonObject onNow = listings.at(0).toObject();
        const qint64 start = onNow.value(u"start_timestamp").toString().toLongLong();
        const qint64 stop = onNow.value(u"stop_timestamp").toString().toLongLong();
        // The stop time is exclusive: at the very second a programme ends, the next one is on.
        // That fits the check below, where the second entry starts exactly at this stop.
        QVERIFY(start <= now && now < stop);
        QCOMPARE(listings.at(1).toObject().value(u"start_timestamp").toString().toLongLong(), stop);
        // Titles and descriptions are base64 of UTF-8 text. The base64 itself is plain ASCII, so
        // toLatin1() loses nothing.
        const QString title =
            QString::fromUtf8(QByteArray::fromBase64(onNow.value(u"title").toString().toLatin1()));
        QVERIFY(!title.isEmpty());
        QVERIFY(!QByteArray::fromBase64(onNow.value(u"description").toString().toLatin1()).isEmpty());
        // Formats a timestamp as the server should have written it. For example, 0 in a zone three
        // hours ahead of UTC gives a time of 03:00:00.
        auto text = [&](qint64 t) {
            return QDateTime::fromSecsSinceEpoch(t, zone).toString(u"yyyy-MM-dd HH:mm:ss"_qs);
        };
        QCOMPARE(onNow.value(u"start").toString(), text(start));
        // The meaning of "end" depends on the mode: readable local time in xc, but the timestamp
        // as text in xui, where the readable form is in "stop".
        if (mode == u"xc") {
            QCOMPARE(onNow.value(u"end").toString(), text(stop));
        } else {
            QCOMPARE(onNow.value(u"end").toString(), QString::number(stop));
            QCOMPARE(onNow.value(u"stop").toString(), text(stop));
        }
    }

    // Uses a channel with an archive, because the table then holds past programmes that can be
    // marked as replayable.
    void guideTable() {
        const QJsonObject channel =
            firstWhere(list(u"xc"_qs, u"get_live_streams"_qs),
                       [](const QJsonObject &c) { return c.value(u"tv_archive").toInt() == 1; });
        QVERIFY(!channel.isEmpty());
        const QString id = QString::number(channel.value(u"stream_id").toInteger());
        const QJsonArray listings =
            get(m_xc->playerApi() + u"&action=get_simple_data_table&stream_id="_qs + id)
                .object()
                .value(u"epg_listings")
                .toArray();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        int playing = 0, archived = 0, past = 0;
        for (const QJsonValue &v : listings) {
            const QJsonObject p = v.toObject();
            playing += p.value(u"now_playing").toInt();
            archived += p.value(u"has_archive").toInt();
            // The comparison adds 0 or 1. A programme that stops exactly now counts as past, in
            // line with the exclusive stop time in shortGuide().
            past += p.value(u"stop_timestamp").toString().toLongLong() <= now;
        }
        // Exactly one entry may be marked as playing, so neither a gap at the present moment nor
        // an overlap is accepted.
        QCOMPARE(playing, 1);
        QVERIFY(past > 10); // the past days are there
        // An archived programme must already have ended, so there cannot be more of them than past
        // ones. They may be fewer.
        QVERIFY(archived > 0 && archived <= past);
    }

    // --- accounts -----------------------------------------------------------------------------

    void signIn_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("expired");
        QTest::newRow("demo") << "demo"
                              << "Active" << false;
        QTest::newRow("expired") << "expired"
                                 << "Expired" << true;
        QTest::newRow("banned") << "banned"
                                << "Banned" << false;
    }
    // All three accounts sign in with auth 1, as their password is right; what is wrong with an
    // account shows only in status and exp_date. A client that looks at auth alone would let
    // expired and banned accounts in.
    void signIn() {
        QFETCH(QString, user);
        QFETCH(QString, status);
        QFETCH(bool, expired);
        const QJsonObject reply = get(m_xc->playerApi(user, u"demo"_qs)).object();
        const QJsonObject info = reply.value(u"user_info").toObject();
        QCOMPARE(info.value(u"auth").toInt(), 1);
        QVERIFY(info.value(u"auth").isDouble());
        QCOMPARE(info.value(u"status").toString(), status);
        const qint64 expiry = info.value(u"exp_date").toString().toLongLong();
        // Compares in both directions: the expired account must lie in the past and the other two
        // in the future. A missing exp_date would convert to 0, which counts as past.
        QCOMPARE(expiry < QDateTime::currentSecsSinceEpoch(), expired);
        // The port is text and must be the one this process really listens on, since a client may
        // build stream addresses from it.
        QCOMPARE(reply.value(u"server_info").toObject().value(u"port").toString(),
                 QString::number(m_xc->port()));
    }

    // The account "second" sees a catalogue of its own, with its own pictures, so that a switch of
    // playlist shows whether anything of the first one stayed behind.
    void secondAccountSeesAnotherCatalogue() {
        // Collects the names in list order, so comparing two results also compares their order.
        auto names = [&](const QString &user, const QString &action) {
            QStringList out;
            for (const QJsonValue &v : get(m_xc->playerApi(user, u"demo"_qs, action)).array())
                out << v[u"name"].toString();
            return out;
        };
        for (const QString &action : {u"get_live_streams"_qs, u"get_vod_streams"_qs, u"get_series"_qs}) {
            // The order of requests matters: "demo" is asked, then "second", then "demo" again
            // below. The repeat shows that encoding the second catalogue did not replace the kept
            // list of the first.
            const QStringList first = names(u"demo"_qs, action), second = names(u"second"_qs, action);
            QVERIFY2(!second.isEmpty(), qPrintable(action));
            QVERIFY2(first != second, qPrintable(action));
            QCOMPARE(names(u"demo"_qs, action), first); // the encoded lists are kept per catalogue
        }
        const QJsonObject movie =
            get(m_xc->playerApi(u"second"_qs, u"demo"_qs, u"get_vod_streams"_qs)).array().first().toObject();
        const QString icon = movie[u"stream_icon"].toString();
        // The second catalogue's pictures have a path of their own, /t/p2/, where the image() test
        // uses /t/p/.
        QVERIFY2(icon.contains(u"/t/p2/"), qPrintable(icon));
        QCOMPARE(get(icon).status, 200);
        // Movie addresses are built from user, password, id and container, here with the second
        // account's name.
        const QString address = m_xc->url() + u"/movie/second/demo/"_qs +
                                QString::number(movie[u"stream_id"].toInt()) + u'.' +
                                movie[u"container_extension"].toString();
        // Asking for 16 bytes is enough to show that the file is served, without loading all of
        // it.
        QCOMPARE(get(address, {{"Range", "bytes=0-15"}}).status, 206);
    }

    // The modes refuse differently: xc answers 200 with a body that holds only auth 0, xui answers
    // 404 with an HTML page. A client cannot rely on the status code alone.
    void wrongCredentials() {
        const Got xc = get(m_xc->playerApi(u"demo"_qs, u"wrong"_qs, u"get_vod_streams"_qs));
        QCOMPARE(xc.status, 200);
        // Compares the whole object, so a refusal may not carry account or server details along.
        QCOMPARE(xc.object(), QJsonObject({{"user_info", QJsonObject{{"auth", 0}}}}));
        const Got xcSignIn = get(m_xc->playerApi(u"nobody"_qs, u"demo"_qs));
        // The default of -1 keeps a missing auth field from passing as the expected 0.
        QCOMPARE(xcSignIn.object().value(u"user_info").toObject().value(u"auth").toInt(-1), 0);
        const Got xui = get(m_xui->playerApi(u"demo"_qs, u"wrong"_qs));
        QCOMPARE(xui.status, 404);
        QVERIFY(xui.contentType.startsWith("text/html"));
    }

    // Actions a panel does not know (get_profile, get_server_info) answer as the sign-in does.
    void unknownAction_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("status"); // the account status, or "" for a refusal
        QTest::newRow("xc get_profile") << "xc"
                                        << "demo"
                                        << "demo"
                                        << "Active";
        QTest::newRow("xui get_server_info") << "xui"
                                             << "demo"
                                             << "demo"
                                             << "Active";
        QTest::newRow("expired account") << "xc"
                                         << "expired"
                                         << "demo"
                                         << "Expired";
        QTest::newRow("wrong password") << "xc"
                                        << "demo"
                                        << "wrong"
                                        << "";
    }
    // An unknown action is no error: the answer is the account object with status 200, and with a
    // wrong password it is the usual refusal, also with status 200.
    void unknownAction() {
        QFETCH(QString, mode);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, status);
        // Each mode is given an action it does not know.
        const QString action = mode == u"xc" ? u"get_profile"_qs : u"get_server_info"_qs;
        const Got got = get(provider(mode).playerApi(user, password, action));
        QCOMPARE(got.status, 200);
        const QJsonObject reply = got.object();
        if (status.isEmpty()) {
            QCOMPARE(reply, QJsonObject({{"user_info", QJsonObject{{"auth", 0}}}}));
            return;
        }
        const QJsonObject info = reply.value(u"user_info").toObject();
        QCOMPARE(info.value(u"auth").toInt(), 1);
        QCOMPARE(info.value(u"username").toString(), user);
        QCOMPARE(info.value(u"status").toString(), status);
        QCOMPARE(reply.value(u"server_info").toObject().value(u"port").toString(),
                 QString::number(provider(mode).port()));
    }

    // An expired account asking for a list receives an object where an array is expected, again
    // with status 200. Code that reads only the array would see an empty catalogue, so the type
    // has to be checked first.
    void expiredGetsAccountInsteadOfList() {
        const QJsonDocument reply =
            get(m_xc->playerApi(u"expired"_qs, u"demo"_qs, u"get_vod_streams"_qs)).json();
        QVERIFY(reply.isObject());
        QCOMPARE(reply.object().value(u"user_info").toObject().value(u"status").toString(), u"Expired"_qs);
    }

    // --- streams ------------------------------------------------------------------------------

    void livePlaylist() {
        // The path holds user, password and channel number, and the extension picks the form of
        // the stream.
        const Got playlist = get(m_xc->url() + u"/live/demo/demo/1.m3u8"_qs);
        QCOMPARE(playlist.status, 200);
        QVERIFY(playlist.body.startsWith("#EXTM3U"));
        const QRegularExpression sequence(u"#EXT-X-MEDIA-SEQUENCE:(\\d+)"_qs);
        // If the tag is missing, the captured text is empty and converts to 0, which fails the
        // check below.
        const qint64 first = sequence.match(QString::fromLatin1(playlist.body)).captured(1).toLongLong();
        // The window follows the wall clock: its sequence numbers count segments since the epoch.
        QVERIFY(first > QDateTime::currentSecsSinceEpoch() / 10);
        // Keeps only lines that begin with "/" and end in ".ts", dropping tags and blank lines. As
        // they are absolute paths, they can be appended directly to url().
        const QStringList segments =
            QString::fromLatin1(playlist.body).split(u'\n').filter(QRegularExpression(u"^/.*\\.ts$"_qs));
        QVERIFY(segments.size() >= 3);
        // The last segment is the newest, so it stays in the moving window longest and will not
        // drop out between the two requests.
        const Got segment = get(m_xc->url() + segments.last());
        QCOMPARE(segment.status, 200);
        // Transport stream packets are 188 bytes long and begin with the sync byte 0x47, so the
        // segment must be longer than one packet.
        QVERIFY(segment.body.size() > 188 && segment.body.at(0) == 0x47);
    }

    void liveTransportStream() {
        // Endless: read the first packets, then hang up.
        QNetworkRequest request(QUrl(m_xc->url() + u"/live/demo/demo/1.ts"_qs));
        // The helper get() waits for the end of a reply and so cannot be used on an endless
        // stream; the reply is handled directly here.
        std::unique_ptr<QNetworkReply> reply(m_nam.get(request));
        // Waits for 20 packets, 3760 bytes. The second condition ends the wait early when the
        // server refuses or closes, and the next check then reports it.
        QTRY_VERIFY_WITH_TIMEOUT(reply->bytesAvailable() >= 188 * 20 || reply->isFinished(), 20000);
        QVERIFY(!reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // Two packets are read so that the sync byte can be checked at 0 and again at 188, which
        // shows that the packets are aligned.
        const QByteArray head = reply->read(188 * 2);
        QCOMPARE(head.at(0), char(0x47));
        QCOMPARE(head.at(188), char(0x47));
        reply->abort();
    }

    // Stream addresses report errors through the status code: 401 for a wrong password, 403 for an
    // expired account, 404 for a missing stream. The xc player API answers the first two with 200.
    void liveStatus_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        // Channel 8 has no HLS form; channel 12 has none at all.
        QTest::newRow("hls missing") << "/live/demo/demo/8.m3u8" << 404;
        QTest::newRow("all missing hls") << "/live/demo/demo/12.m3u8" << 404;
        QTest::newRow("all missing ts") << "/live/demo/demo/12.ts" << 404;
        QTest::newRow("all missing raw") << "/live/demo/demo/12" << 404;
        QTest::newRow("unknown channel") << "/live/demo/demo/99999.m3u8" << 404;
        QTest::newRow("wrong password") << "/live/demo/nope/1.m3u8" << 401;
        QTest::newRow("expired account") << "/live/expired/demo/1.m3u8" << 403;
        QTest::newRow("wrong password movie") << "/movie/demo/nope/151.mp4" << 401;
    }
    void liveStatus() {
        QFETCH(QString, path);
        QFETCH(int, status);
        QCOMPARE(get(m_xc->url() + path).status, status);
    }

    // Channel 8 is refused as HLS in liveStatus(), yet its transport stream works, so a player can
    // fall back to it. One packet is enough as proof, and a refusal ends the wait through
    // isFinished().
    void hlsMissingFallsBackToTs() {
        QNetworkRequest request(QUrl(m_xc->url() + u"/live/demo/demo/8.ts"_qs));
        std::unique_ptr<QNetworkReply> reply(m_nam.get(request));
        QTRY_VERIFY_WITH_TIMEOUT(reply->bytesAvailable() >= 188 || reply->isFinished(), 20000);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->abort();
    }

    void vodFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        // Each filled pattern is anchored at both ends and leaves the total size open, so the rows
        // do not depend on the length of a particular file.
        QTest::addColumn<QByteArray>("contentRange"); // "" or a regular expression
        for (const char *kind : {"movie", "episode"}) {
            QTest::addRow("%s whole", kind) << kind << QByteArray() << 200 << QByteArray();
            QTest::addRow("%s range", kind)
                << kind << QByteArray("bytes=100-1123") << 206 << QByteArray("^bytes 100-1123/\\d+$");
            QTest::addRow("%s open range", kind)
                << kind << QByteArray("bytes=1000-") << 206 << QByteArray("^bytes 1000-\\d+/\\d+$");
            QTest::addRow("%s suffix", kind)
                << kind << QByteArray("bytes=-500") << 206 << QByteArray("^bytes \\d+-\\d+/\\d+$");
            QTest::addRow("%s past the end", kind)
                << kind << QByteArray("bytes=999999999-") << 416 << QByteArray("^bytes \\*/\\d+$");
            // "other" is not a header value but a marker: vodFiles() asks for the wrong extension
            // and sends no Range header.
            QTest::addRow("%s other container", kind) << kind << QByteArray("other") << 404 << QByteArray();
        }
    }
    // Finds a real movie or episode first, then requests its file with the row's range and checks
    // that status, Content-Range and body length agree.
    void vodFiles() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(QByteArray, contentRange);
        QString id, ext;
        if (kind == u"movie") {
            const QJsonObject movie = list(u"xc"_qs, u"get_vod_streams"_qs).at(0).toObject();
            id = QString::number(movie.value(u"stream_id").toInteger());
            ext = movie.value(u"container_extension").toString();
        } else {
            // A series with a season 2 is needed because xc then sends the episodes as an object,
            // where the key "2" can be looked up. With only seasons 0 and 1 it would be a list.
            const QString series = seriesWithSeasonTwo();
            QVERIFY(!series.isEmpty());
            const QJsonObject eps = get(m_xc->playerApi() + u"&action=get_series_info&series_id="_qs + series)
                                        .object()
                                        .value(u"episodes")
                                        .toObject();
            const QJsonObject e = eps.value(u"2").toArray().at(0).toObject();
            id = e.value(u"id").toString();
            ext = e.value(u"container_extension").toString();
        }
        QVERIFY(!id.isEmpty());
        if (range == "other") {
            // Swaps the container for the one the file does not have, then clears the marker so
            // that it is not sent as a range.
            ext = ext == u"mp4" ? u"mkv"_qs : u"mp4"_qs;
            range.clear();
        }
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!range.isEmpty())
            headers.append({"Range", range});
        // The path for episodes begins with "series", not with the name of the kind.
        const Got got = get(m_xc->url() + u'/' + (kind == u"movie" ? u"movie"_qs : u"series"_qs) +
                                u"/demo/demo/"_qs + id + u'.' + ext,
                            headers);
        QCOMPARE(got.status, status);
        if (!contentRange.isEmpty())
            QVERIFY2(QRegularExpression(QString::fromLatin1(contentRange))
                         .match(QString::fromLatin1(got.contentRange))
                         .hasMatch(),
                     got.contentRange.constData());
        if (status == 206) {
            // Skips "bytes " and splits the rest: "bytes 100-1123/5000" becomes 100, 1123 and
            // 5000. Both ends are inclusive, hence the + 1 below: 1123 - 100 + 1 = 1024 bytes.
            const QStringList span =
                QString::fromLatin1(got.contentRange.mid(6)).split(QRegularExpression(u"[-/]"_qs));
            QCOMPARE(got.body.size(), span[1].toLongLong() - span[0].toLongLong() + 1);
        }
        // A suffix range counts from the end of the file. Its pattern accepts any start, so the
        // exact length is checked separately.
        if (range == "bytes=-500")
            QCOMPARE(got.body.size(), 500);
        if (status == 200) {
            QVERIFY(got.body.size() > 100000);
            QVERIFY(got.contentType == "video/mp4" || got.contentType == "video/x-matroska");
        }
    }

    void timeshift_data() {
        QTest::addColumn<QString>("when"); // good, raw, old, future, noarchive
        QTest::addColumn<int>("status");
        QTest::newRow("server form") << "good" << 200;
        QTest::newRow("guide text form") << "raw" << 400;
        QTest::newRow("before the archive") << "old" << 404;
        QTest::newRow("in the future") << "future" << 404;
        QTest::newRow("channel without archive") << "noarchive" << 404;
    }
    // Asks for a past broadcast. The start time in the address must be in the server's own form
    // and zone; the rows vary the form, the time and the channel.
    void timeshift() {
        QFETCH(QString, when);
        QFETCH(int, status);
        const QTimeZone zone = serverZone();
        const QJsonArray channels = list(u"xc"_qs, u"get_live_streams"_qs);
        const bool archive = when != u"noarchive";
        const QJsonObject channel = firstWhere(channels, [&](const QJsonObject &c) {
            return c.value(u"tv_archive").toInt() == (archive ? 1 : 0);
        });
        // A channel without an archive has the number 0 here, not text, so toString() is empty and
        // days becomes 0. Only the "old" row uses the value.
        const int days = channel.value(u"tv_archive_duration").toString().toInt();
        // Converted to the server's zone because the address carries no offset; local time of the
        // test machine would point to another hour.
        const QDateTime now = QDateTime::currentDateTime().toTimeZone(zone);
        QString start;
        // The guide writes the time as 14:30:00 after a space, while the address needs 14-30 after
        // a colon. Passing the guide's text on unchanged gives 400. The "old" row goes one day
        // past the archive, so 7 days of archive give a start 8 days back.
        if (when == u"raw")
            start = now.addSecs(-7200).toString(u"yyyy-MM-dd HH:mm:ss"_qs);
        else if (when == u"old")
            start = now.addDays(-days - 1).toString(u"yyyy-MM-dd:HH-mm"_qs);
        else if (when == u"future")
            start = now.addSecs(3600).toString(u"yyyy-MM-dd:HH-mm"_qs);
        else
            start = now.addSecs(-7200).toString(u"yyyy-MM-dd:HH-mm"_qs);
        const QString url = m_xc->url() + u"/timeshift/demo/demo/60/"_qs + start + u'/' +
                            QString::number(channel.value(u"stream_id").toInteger()) + u".ts"_qs;
        const Got got = get(url);
        QCOMPARE(got.status, status);
        if (status == 200)
            QCOMPARE(got.body.at(0), char(0x47));
    }

    // --- account-login service, metadata proxy, images -----------------------------------------

    void accountService_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("success");
        QTest::newRow("demo") << "demo"
                              << "demo" << true;
        QTest::newRow("wrong password") << "demo"
                                        << "nope" << false;
        QTest::newRow("banned") << "banned"
                                << "demo" << false;
    }
    // A refusal also has status 200, so success is what counts. The banned account is refused here
    // even with the right password, whereas signIn() still gets auth 1 for it.
    void accountService() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, success);
        const Got got = get(m_xc->url() + u"/auth?username="_qs + user + u"&password="_qs + password);
        QCOMPARE(got.status, 200);
        const QJsonObject reply = got.object();
        // Compared as a JSON value, so a real boolean is required and neither 1 nor "true" would
        // pass.
        QCOMPARE(reply.value(u"success"), QJsonValue(success));
        if (success) {
            QCOMPARE(reply.value(u"server_url").toString(), m_xc->url());
            QCOMPARE(reply.value(u"username").toString(), user);
            QCOMPARE(reply.value(u"password").toString(), password);
            QCOMPARE(reply.value(u"user_info").toObject().value(u"status").toString(), u"Active"_qs);
            // The address it hands out works for the player API.
            QCOMPARE(
                get(reply.value(u"server_url").toString() + u"/player_api.php?username=demo&password=demo"_qs)
                    .object()
                    .value(u"user_info")
                    .toObject()
                    .value(u"auth")
                    .toInt(),
                1);
        } else {
            QVERIFY(!reply.value(u"message").toString().isEmpty());
        }
    }

    void metadataSearchAndDetails() {
        // Find a catalogue movie whose title the proxy knows, searching as the app does: with the
        // decorated name, brackets and quality words removed.
        const QJsonArray movies = list(u"xc"_qs, u"get_vod_streams"_qs);
        int found = 0, missing = 0;
        QJsonObject details;
        // The first 40 movies are looked up one by one; each adds to either found or missing.
        for (int i = 0; i < 40; ++i) {
            QString name = movies.at(i).toObject().value(u"name").toString();
            // The lazy .*? ends at the nearest closing bracket. For "[AR] Name [HD]" a greedy
            // pattern would remove the name as well.
            name.remove(QRegularExpression(u"\\[.*?\\]"_qs)).remove(QRegularExpression(u"\\(.*?\\)"_qs));
            // The \b on both sides limits this to whole words, so letters inside a longer title
            // word stay.
            name.remove(QRegularExpression(u"\\b(FHD|HD|SD|4K|EN|AR|FR|UK|US)\\b"_qs,
                                           QRegularExpression::CaseInsensitiveOption));
            QUrlQuery q;
            // QUrlQuery takes the spaces and Arabic letters as they are; they are percent-encoded
            // when toString() is called with FullyEncoded.
            q.addQueryItem(u"query"_qs, name.trimmed());
            q.addQueryItem(u"language"_qs, u"ar"_qs);
            const QJsonArray results =
                get(m_xc->url() + u"/tmdb/search/movie?"_qs + q.toString(QUrl::FullyEncoded))
                    .object()
                    .value(u"results")
                    .toArray();
            if (results.isEmpty()) {
                ++missing;
                continue;
            }
            ++found;
            // The details are fetched only for the first hit. Once filled, the object stops
            // further detail requests.
            if (details.isEmpty()) {
                const QString id = QString::number(results.at(0).toObject().value(u"id").toInteger());
                details = get(m_xc->url() + u"/tmdb/movie/"_qs + id +
                              u"?append_to_response=credits,videos&include_video_language=ar,en,null"_qs)
                              .object();
            }
        }
        // Both outcomes are required: more than half of the 40 titles must be known, and at least
        // one must not be, since real catalogues hold titles without metadata.
        QVERIFY(found > 20);
        QVERIFY(missing > 0);
        QVERIFY(!details.value(u"title").toString().isEmpty());
        QVERIFY(details.value(u"vote_average").isDouble());
        QVERIFY(details.value(u"genres").toArray().at(0).toObject().contains(u"name"));
        QVERIFY(details.value(u"credits").toObject().value(u"cast").toArray().size() >= 5);
        QVERIFY(details.value(u"videos").toObject().contains(u"results"));
        // A title may have no poster, which is null and not empty text.
        QVERIFY(details.value(u"poster_path").toString().startsWith(u'/') ||
                details.value(u"poster_path").isNull());

        // Without append_to_response there are no credits; an unknown id is a TMDB-style 404.
        const QString id = QString::number(details.value(u"id").toInteger());
        QVERIFY(!get(m_xc->url() + u"/tmdb/movie/"_qs + id).object().contains(u"credits"));
        QCOMPARE(get(m_xc->url() + u"/tmdb/movie/1"_qs).object().value(u"status_code").toInt(), 34);
    }

    void metadataVariety() {
        // Across titles: some have no votes, videos come in several types and sites.
        QSet<QString> types, sites;
        bool zeroVote = false;
        for (int id = 10000; id < 10040; ++id) {
            const Got got = get(m_xc->url() + u"/tmdb/movie/"_qs + QString::number(id) +
                                u"?append_to_response=credits,videos"_qs);
            // Not every id in the range has to exist; unknown ones are skipped, and the flags and
            // sets below show whether enough was seen.
            if (got.status != 200)
                continue;
            const QJsonObject o = got.object();
            zeroVote |= o.value(u"vote_average").toDouble() == 0;
            for (const QJsonValue &v : o.value(u"videos").toObject().value(u"results").toArray()) {
                types.insert(v.toObject().value(u"type").toString());
                sites.insert(v.toObject().value(u"site").toString());
            }
        }
        QVERIFY(zeroVote);
        // Besides trailers and teasers there must be at least one more type, and besides YouTube
        // one more site, so a client has to choose among the videos.
        QVERIFY(types.contains(u"Trailer"_qs) && types.contains(u"Teaser"_qs) && types.size() >= 3);
        QVERIFY(sites.contains(u"YouTube"_qs) && sites.size() >= 2);
        // Series use name and first_air_date where movies use title, so the two kinds cannot share
        // one reader unchanged.
        const QJsonObject tv =
            get(m_xc->url() + u"/tmdb/tv/60000?append_to_response=credits,videos"_qs).object();
        QVERIFY(!tv.value(u"name").toString().isEmpty());
        QVERIFY(tv.contains(u"first_air_date"));
    }

    void image() {
        const QJsonObject movie = get(m_xc->url() + u"/tmdb/movie/10000"_qs).object();
        QString poster = movie.value(u"poster_path").toString();
        // A null poster also reads as empty text, so this stops the test before it asks for a
        // picture without a name.
        QVERIFY(!poster.isEmpty());
        // No slash is added after the size, because poster_path begins with one.
        const Got got = get(m_xc->url() + u"/t/p/w342"_qs + poster);
        QCOMPARE(got.status, 200);
        QCOMPARE(got.contentType, QByteArray("image/png"));
        const QImage picture = QImage::fromData(got.body, "PNG");
        // The width follows the size in the address, and the height gives the 2:3 shape of a
        // poster: 342 * 3 / 2 = 513.
        QCOMPARE(picture.size(), QSize(342, 513));
        QCOMPARE(get(m_xc->url() + u"/t/p/w342/nothing.png"_qs).status, 404);
    }

    // The video keys the metadata and the player API hand out open a watch page whose video is a
    // manifest of demo streams; any other key is unknown.
    void watchPage_data() {
        QTest::addColumn<QString>("key"); // a key, or where to take one from
        QTest::addColumn<int>("status");
        QTest::newRow("movie video") << "movie" << 200;
        QTest::newRow("series video") << "tv" << 200;
        QTest::newRow("player API trailer") << "panel" << 200;
        QTest::newRow("unknown key") << "zzzzzzzzzzz" << 404;
        QTest::newRow("video past the list") << "past" << 404;
        QTest::newRow("empty key") << "" << 404;
    }
    // Follows the chain a player would: key, watch page, manifest, clip. Each address is taken
    // from the answer before it, so a break anywhere shows up at its own step.
    void watchPage() {
        QFETCH(QString, key);
        QFETCH(int, status);
        // The last video of the first title that lists two or more (a varied key, not the first).
        auto lastVideo = [&](const QString &kind, int from, bool past) {
            for (int id = from; id < from + 40; ++id) {
                const QJsonArray videos = get(m_xc->url() + u"/tmdb/"_qs + kind + u'/' + QString::number(id) +
                                              u"?append_to_response=videos"_qs)
                                              .object()
                                              .value(u"videos")
                                              .toObject()
                                              .value(u"results")
                                              .toArray();
                if (videos.size() >= 2) {
                    QString k = videos.last().toObject().value(u"key").toString();
                    // Produces a key that looks valid but names no video: a key ending in "b"
                    // becomes one ending in "c", one step beyond the title's list.
                    if (past) // the letter after the last video's
                        k[k.size() - 1] = QChar(k.back().unicode() + 1);
                    return k;
                }
            }
            // No title with two videos was found; the length check on derived keys then fails the
            // row.
            return QString();
        };
        // Worked out before key is overwritten below. Afterwards a looked-up key could not be told
        // from a literal one, and the empty key must stay exempt from the length check.
        const bool derived = key == u"movie" || key == u"past" || key == u"tv" || key == u"panel";
        if (key == u"movie" || key == u"past")
            key = lastVideo(u"movie"_qs, 10000, key == u"past");
        else if (key == u"tv")
            key = lastVideo(u"tv"_qs, 60000, false);
        else if (key == u"panel")
            key = firstWhere(
                      list(u"xc"_qs, u"get_series"_qs),
                      [](const QJsonObject &s) { return !s.value(u"youtube_trailer").toString().isEmpty(); })
                      .value(u"youtube_trailer")
                      .toString();
        QVERIFY(!derived || key.size() == 11);
        const Got page = get(m_xc->url() + u"/watch?v="_qs + key);
        QCOMPARE(page.status, status);
        // The refused keys have no page to follow, so their rows end here.
        if (status != 200)
            return;
        QVERIFY(page.contentType.startsWith("text/html"));
        // Captures the address in the source element that directly follows the opening video tag.
        const QRegularExpressionMatch source =
            QRegularExpression(u"<video[^>]*>\\s*<source src=\"([^\"]+)\""_qs)
                .match(QString::fromUtf8(page.body));
        QVERIFY2(source.hasMatch(), page.body.constData());
        const QString manifestUrl = source.captured(1);
        // The manifest must come from this same process, so that nothing is fetched from outside.
        QVERIFY(manifestUrl.startsWith(m_xc->url() + u'/'));
        const Got manifest = get(manifestUrl);
        QCOMPARE(manifest.status, 200);
        QCOMPARE(manifest.contentType, QByteArray("application/dash+xml"));
        // The combined stream is the one with both codecs; it plays, in ranges.
        const QRegularExpressionMatch combined =
            QRegularExpression(u"codecs=\"avc1[^,\"]*,mp4a[^\"]*\"[^>]*><BaseURL>([^<]+)</BaseURL>"_qs)
                .match(QString::fromUtf8(manifest.body));
        QVERIFY2(combined.hasMatch(), manifest.body.constData());
        const Got clip = get(combined.captured(1), {{"Range", "bytes=0-1023"}});
        QCOMPARE(clip.status, 206);
        QCOMPARE(clip.contentType, QByteArray("video/mp4"));
        // An MP4 file begins with a four-byte box size followed by the type "ftyp", hence the
        // offset of 4.
        QCOMPARE(clip.body.mid(4, 4), QByteArray("ftyp"));
        // Its streams are there for handed-out keys only.
        QString other = combined.captured(1);
        // Swaps the key inside the clip's own address and leaves the rest as it was, so the key
        // alone must decide the 404.
        other.replace(key, u"zzzzzzzzzzz"_qs);
        QCOMPARE(get(other).status, 404);
    }

    // --- faults -------------------------------------------------------------------------------

    // Requests are counted by the scopes faults use; control requests are not; a reset zeroes them.
    void requestCounts() {
        const QString base = m_xc->url();
        // Holds because the cleanup() of the preceding test zeroed the counters.
        QCOMPARE(m_xc->requests(), QJsonObject());
        get(base + u"/tmdb/search/movie?query=anything"_qs);
        get(base + u"/tmdb/search/tv?query=anything"_qs);
        get(base + u"/tmdb/movie/10000?append_to_response=videos"_qs);
        get(m_xc->playerApi(u"demo"_qs, u"demo"_qs, u"get_vod_categories"_qs));
        // This is a control request, and its scope is not used by the requests above. If control
        // requests were counted, "all" would be 5 below.
        QVERIFY(m_xc->addFault(u"scope=image&kind=empty&times=1"_qs));
        // One request counts under several scopes. Two searches and one details request make 3 for
        // tmdb, and the single category request makes 1 for player_api, so "all" is 4.
        QCOMPARE(m_xc->requests(), QJsonObject({{"tmdb_search", 2},
                                                {"tmdb_details", 1},
                                                {"tmdb", 3},
                                                {"get_vod_categories", 1},
                                                {"player_api", 1},
                                                {"all", 4}}));
        QVERIFY(m_xc->resetFaults());
        QCOMPARE(m_xc->requests(), QJsonObject());

        // The finer metadata scopes take faults of their own.
        QVERIFY(m_xc->addFault(u"scope=tmdb_details&kind=status&status=500"_qs));
        // The fault covers the details scope only: a movie lookup fails while a search, also under
        // /tmdb, still works.
        QCOMPARE(get(base + u"/tmdb/movie/10000"_qs).status, 500);
        QCOMPARE(get(base + u"/tmdb/search/movie?query=anything"_qs).status, 200);
    }

    void retryAfter_data() {
        QTest::addColumn<QString>("faultQuery");
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("with retry_after") << "kind=status&status=429&retry_after=7" << QByteArray("7");
        QTest::newRow("without") << "kind=status&status=429" << QByteArray();
    }
    void retryAfter() {
        QFETCH(QString, faultQuery);
        QFETCH(QByteArray, header);
        // The scope and times=1 are the same for both rows; a row adds only the kind, the status
        // and perhaps the waiting time.
        QVERIFY(m_xc->addFault(u"scope=tmdb_search&times=1&"_qs + faultQuery));
        const Got got = get(m_xc->url() + u"/tmdb/search/movie?query=anything"_qs);
        QCOMPARE(got.status, 429);
        // An absent header reads as an empty array, so the second row requires that no waiting
        // time is sent.
        QCOMPARE(got.retryAfter, header);
        // Only a status fault has one.
        QVERIFY(!m_xc->addFault(u"scope=tmdb&kind=delay&retry_after=7"_qs));
    }

    void faults_data() {
        QTest::addColumn<QString>("faultQuery");
        // A status outcome carries its number after the colon, and faults() cuts it out again.
        QTest::addColumn<QString>("outcome"); // status:N, truncated, empty
        for (int s : {401, 404, 429, 500})
            QTest::addRow("status %d", s)
                << QStringLiteral("scope=get_vod_categories&kind=status&status=%1").arg(s)
                << QStringLiteral("status:%1").arg(s);
        QTest::newRow("truncated") << "scope=get_vod_categories&kind=truncate"
                                   << "truncated";
        QTest::newRow("empty") << "scope=get_vod_categories&kind=empty"
                               << "empty";
        // Without a scope the fault applies to every kind of request, so the category request
        // meets it too.
        QTest::newRow("for all") << "kind=status&status=500"
                                 << "status:500";
        QTest::newRow("for the player API") << "scope=player_api&kind=status&status=429"
                                            << "status:429";
    }
    // Sets a fault for a single request, checks how it shows, then repeats the same request to see
    // that the provider has recovered.
    void faults() {
        QFETCH(QString, faultQuery);
        QFETCH(QString, outcome);
        const QString url = m_xc->playerApi(u"demo"_qs, u"demo"_qs, u"get_vod_categories"_qs);
        QVERIFY(m_xc->addFault(faultQuery + u"&times=1"_qs));
        const Got got = get(url);
        if (outcome.startsWith(u"status:")) {
            // "status:" is 7 characters long, so "status:429" leaves 429.
            QCOMPARE(got.status, outcome.mid(7).toInt());
            QVERIFY(got.contentType.startsWith("text/html"));
            QVERIFY(got.body.contains("<html>"));
        } else if (outcome == u"truncated") {
            QCOMPARE(got.status, 200);
            QVERIFY(!got.body.isEmpty());
            // The status is 200 and the body is not empty, so only the JSON parser notices that
            // the text breaks off.
            QJsonParseError error;
            QJsonDocument::fromJson(got.body, &error);
            QVERIFY(error.error != QJsonParseError::NoError);
        } else {
            QCOMPARE(got.status, 200);
            QVERIFY(got.body.isEmpty());
        }
        // times=1: the next request is answered normally again.
        const Got again = get(url);
        QCOMPARE(again.status, 200);
        // 20 is the number of movie categories that categories() expects, so the full list is
        // back.
        QCOMPARE(again.array().size(), 20);
    }

    void faultScopeIsRespected() {
        QVERIFY(m_xc->addFault(u"scope=get_series&kind=status&status=500"_qs));
        QCOMPARE(get(m_xc->playerApi(u"demo"_qs, u"demo"_qs, u"get_series"_qs)).status, 500);
        QCOMPARE(get(m_xc->playerApi(u"demo"_qs, u"demo"_qs, u"get_vod_categories"_qs)).status, 200);
        // The fault was added without times, so it is removed here to show that the same request
        // works after a reset.
        QVERIFY(m_xc->resetFaults());
        QCOMPARE(get(m_xc->playerApi(u"demo"_qs, u"demo"_qs, u"get_series"_qs)).status, 200);
        // addFault() reports false for a kind the provider does not know, so a mistyped fault
        // fails its test instead of having no effect.
        QVERIFY(!m_xc->addFault(u"kind=nonsense"_qs));
    }

    void delayedHeaders() {
        QVERIFY(m_xc->addFault(u"scope=auth&kind=delay&ms=60000"_qs));
        // The delay of 60 seconds is far longer than the time-out of 1 second, so the client gives
        // up before any header arrives.
        const Got got = get(m_xc->url() + u"/auth?username=demo&password=demo"_qs, {}, 1000);
        QVERIFY(!got.headersSeen);
        // Either code is accepted as the sign of the transfer time-out.
        QVERIFY(got.error == QNetworkReply::OperationCanceledError ||
                got.error == QNetworkReply::TimeoutError);
    }

    void stalledBody() {
        QVERIFY(m_xc->addFault(u"scope=get_series&kind=stall"_qs));
        // Unlike a delay, a stall lets the headers through and then holds back the body, so the
        // time-out strikes in the middle of the transfer.
        const Got got = get(m_xc->playerApi(u"demo"_qs, u"demo"_qs, u"get_series"_qs), {}, 1500);
        QVERIFY(got.headersSeen);
        QVERIFY(got.error == QNetworkReply::OperationCanceledError ||
                got.error == QNetworkReply::TimeoutError);
        // The announced length is there, so a client can know that the body it received is
        // incomplete.
        QVERIFY(got.contentLength > 0);
    }

    // The whole body, but a few bytes at a time: the transfer time-out, restarted by each piece,
    // never fires.
    void drippedBody() {
        const QString url = m_xc->playerApi(u"demo"_qs, u"demo"_qs, u"get_vod_categories"_qs);
        // Fetched before the fault is added, so that it is the undisturbed body to compare with.
        const QByteArray whole = get(url).body;
        // More than 500 bytes in pieces of 100 makes at least six pieces, enough for the count at
        // the end to mean something.
        QVERIFY(whole.size() > 500);
        QVERIFY(m_xc->addFault(u"scope=get_vod_categories&kind=drip&bytes=100&ms=20&times=1"_qs));
        // The pause of 20 ms between pieces is far below the time-out of 1000 ms, which therefore
        // starts afresh each time.
        const Got got = get(url, {}, 1000);
        QCOMPARE(got.error, QNetworkReply::NoError);
        QCOMPARE(got.body, whole);
        // The limit is lower than the number of pieces sent, because several of them may arrive
        // together and raise a single readyRead.
        QVERIFY2(got.pieces >= 3, qPrintable(QString::number(got.pieces)));
    }

    // Starts a process of its own, since the fault must be in place from the first request on. The
    // sign_in scope covers a player API call without an action; a call for a list goes through.
    void faultFromCommandLine() {
        DemoProvider p({"--fault", "scope=sign_in&kind=status&status=401"});
        QVERIFY2(p.isRunning(), qPrintable(p.errorString()));
        QCOMPARE(get(p.playerApi()).status, 401);
        QCOMPARE(get(p.playerApi(u"demo"_qs, u"demo"_qs, u"get_live_categories"_qs)).status, 200);
    }

    // --- the process ----------------------------------------------------------------------------

    void deterministicFromSeed() {
        // Two processes with the same seed and one with another, all running at once on ports of
        // their own.
        DemoProvider a({"--seed", "7"}), b({"--seed", "7"}), c({"--seed", "8"});
        QVERIFY(a.isRunning() && b.isRunning() && c.isRunning());
        auto body = [&](DemoProvider &p) {
            QByteArray text = get(p.playerApi(u"demo"_qs, u"demo"_qs, u"get_vod_streams"_qs)).body;
            // The list contains addresses with the port, which differs for each process. Replacing
            // it with a fixed word leaves only differences that come from the seed.
            return text.replace("127.0.0.1:" + QByteArray::number(p.port()), "127.0.0.1:PORT");
        };
        const QByteArray first = body(a);
        // Guards the comparisons below: two failed requests would both give an empty body and look
        // equal.
        QVERIFY(first.size() > 1000);
        QCOMPARE(body(b), first);
        QVERIFY(body(c) != first);
    }

    // A process killed by a signal would be reported as a crash exit. A normal exit with code 0
    // shows that it handled the request to stop and ended by itself.
    void stopsOnSigterm() {
        DemoProvider p;
        QVERIFY(p.isRunning());
        QVERIFY(p.stop());
        QCOMPARE(p.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.process().exitCode(), 0);
    }

    // Runs in its own process because the size is chosen at start. These bodies are much larger
    // than the usual ones, but the time-out in get() restarts with each piece of data, so the
    // length of the transfer alone does not trigger it.
    void largeCatalogue() {
        DemoProvider p({"--size", "large"});
        QVERIFY2(p.isRunning(), qPrintable(p.errorString()));
        QCOMPARE(get(p.playerApi(u"demo"_qs, u"demo"_qs, u"get_vod_streams"_qs)).array().size(), 100000);
        QCOMPARE(get(p.playerApi(u"demo"_qs, u"demo"_qs, u"get_live_streams"_qs)).array().size(), 20000);
        QCOMPARE(get(p.playerApi(u"demo"_qs, u"demo"_qs, u"get_series"_qs)).array().size(), 20000);
    }
};

// Creates a QCoreApplication, which gives networking its event loop without needing a display;
// QImage can decode the PNG without a GUI application. The .moc include below is needed because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(DemoProviderTest)
#include "demo_provider_test.moc"
