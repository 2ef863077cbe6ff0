// The catch-up rules on programme-table replies shaped as servers send them. Runs with TZ=UTC, so
// that the device's zone differs from the server's (UTC+4 below): rows show device times.
#include "core/errors/errors.h"
#include "presentation/live/catch_up_controller.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// In seconds, the unit toOffsetFromUtc takes: 14400, so that 18:00 UTC is written as 22:00.
constexpr int kServerOffset = 4 * 3600;

// A listing in the server's zone (UTC+4), with or without Unix times; xui servers send "end" as a
// Unix time and the text under "stop".
QJsonObject listing(const QString &title, const QDateTime &startUtc, int minutes, bool timestamps = true,
                    bool xui = false) {
    const QDateTime endUtc = startUtc.addSecs(minutes * 60);
    // The text carries no offset, so only the Unix times beside it can tell a reader which zone it
    // is in. 16:00 UTC on 1 May becomes "2024-05-01 20:00:00".
    const auto server = [](const QDateTime &utc) {
        return utc.toOffsetFromUtc(kServerOffset).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };
    QJsonObject o{{"title", QString::fromLatin1(title.toUtf8().toBase64())}, {"start", server(startUtc)}};
    if (xui) {
        // A reader that takes "end" for a date text gets nothing out of these digits; the readable
        // form is under "stop" alone.
        o.insert("end", QString::number(endUtc.toSecsSinceEpoch()));
        o.insert("stop", server(endUtc));
    } else {
        o.insert("end", server(endUtc));
    }
    // Without these two fields the server's offset cannot be worked out, and the rows below expect
    // the texts to be taken as device time.
    if (timestamps) {
        o.insert("start_timestamp", QString::number(startUtc.toSecsSinceEpoch()));
        o.insert("stop_timestamp", QString::number(endUtc.toSecsSinceEpoch()));
    }
    return o;
}

// Fixed to May 2024, so that the tables vary only the day and the time. Qt::UTC pins the instant
// whatever zone the process runs in.
QDateTime utc(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute), Qt::UTC);
}

// Takes a pointer to a member, so that one helper serves both title and start. It keeps the order
// of the rows, so one comparison checks their number and order as well as their texts.
QStringList column(const QList<CatchUpRow> &rows, QString CatchUpRow::*field) {
    QStringList out;
    for (const CatchUpRow &row : rows)
        out << row.*field;
    return out;
}

} // namespace

// The tests hand whole replies and a fixed "now" to static functions of CatchUpController, so no
// result depends on the real clock or on a network.
class CatchUpControllerTest : public QObject {
    Q_OBJECT

    const QDateTime m_now = utc(1, 18); // 22:00 on the server's clock

private slots:
    void endedProgrammesOnly_data() {
        QTest::addColumn<QJsonArray>("listings");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("no table") << QJsonArray() << QStringList();
        QTest::newRow("all in the future")
            << QJsonArray{listing("Later", utc(1, 19), 30), listing("Much later", utc(1, 20), 30)}
            << QStringList();
        // "On now" runs from 17:30 to 18:30 and so ends after m_now, 18:00; "Done" ended at 17:00.
        // It is the end that counts, not the start.
        QTest::newRow("started, not ended")
            << QJsonArray{listing("On now", utc(1, 17, 30), 60), listing("Done", utc(1, 16), 60)}
            << QStringList{"Done"};
        // 16:30 UTC is 20:30 on the server; read as device (UTC) time it would still be ahead.
        QTest::newRow("server zone from timestamps")
            << QJsonArray{listing("Ended", utc(1, 16), 30)} << QStringList{"Ended"};
        // "Xui" ended at 16:30. "Xui later" runs from 17:45 to 18:15 and is left out, which needs
        // its numeric "end" to be understood.
        QTest::newRow("xui end as Unix time")
            << QJsonArray{listing("Xui", utc(1, 16), 30, true, true),
                          listing("Xui later", utc(1, 17, 45), 30, true, true)}
            << QStringList{"Xui"};
        // "Ahead" truly ended at 15:30 UTC, but its text says 19:30. With no Unix time to reveal
        // the zone, that is read as 19:30 UTC, after 18:00, and the row is left out. "Old" reads
        // as 14:30 and stays.
        QTest::newRow("texts only, read as device time")
            << QJsonArray{listing("Old", utc(1, 10), 30, false), listing("Ahead", utc(1, 15), 30, false)}
            << QStringList{"Old"};
        // Only the end is unreadable here; a listing that cannot be shown to have ended is not
        // offered. An unreadable start is treated otherwise: rowTexts expects that row to be kept.
        QTest::newRow("unreadable end dropped")
            << QJsonArray{QJsonObject{{"title", "QQ=="}, {"start", "2024-05-01 10:00:00"}, {"end", "soon"}}}
            << QStringList();
    }

    void endedProgrammesOnly() {
        QFETCH(QJsonArray, listings);
        QFETCH(QStringList, titles);
        // For an empty table the key itself is left out, so "no table" covers a reply without
        // "epg_listings", not one with an empty array.
        const QJsonObject reply =
            listings.isEmpty() ? QJsonObject() : QJsonObject{{"epg_listings", listings}};
        QCOMPARE(column(CatchUpController::buildListings(reply, m_now), &CatchUpRow::title), titles);
    }

    void newestFiftyByStartText() {
        QJsonArray listings;
        // One listing an hour, going back from 16:00 UTC. Even the newest, P0, ended at 16:30, so
        // the ended rule drops none and only the limit of fifty can shorten the list.
        for (int i = 0; i < 120; ++i)
            listings.append(listing(QStringLiteral("P%1").arg(i), utc(1, 17).addSecs(-3600LL * (i + 1)), 30));
        const QList<CatchUpRow> rows = CatchUpController::buildListings({{"epg_listings", listings}}, m_now);
        QCOMPARE(rows.size(), 50);
        const QStringList starts = column(rows, &CatchUpRow::start);
        // The start text puts the year first and pads its numbers, so descending text order is
        // also newest first.
        QStringList sorted = starts;
        std::sort(sorted.begin(), sorted.end(), std::greater<QString>());
        QCOMPARE(starts, sorted);
        // The order check alone would also pass for the fifty oldest; the first and last titles
        // show that P0 to P49 were the ones kept.
        QCOMPARE(column(rows, &CatchUpRow::title).first(), QStringLiteral("P0"));
        QCOMPARE(column(rows, &CatchUpRow::title).last(), QStringLiteral("P49"));
    }

    void rowTexts_data() {
        QTest::addColumn<QJsonObject>("listing");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("span");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("twelveHour");
        // 20:00 to 21:30 on the server's clock is 16:00 to 17:30 on the device's; the recording is
        // still named by the server's start.
        QTest::newRow("server texts") << listing("A", utc(1, 16), 90) << "01/05"
                                      << "16:00 \u2014 17:30" << 90 << "2024-05-01:20-00" << false;
        QTest::newRow("xui: end as a Unix time") << listing("B", utc(1, 16), 90, true, true) << "01/05"
                                                 << "16:00 \u2014 17:30" << 90 << "2024-05-01:20-00" << false;
        // 11:45 plus 90 minutes is 13:15, shown as 1:15 PM. The clock style changes the span only:
        // the recording's start stays in 24-hour form, at the server's 15:45.
        QTest::newRow("12-hour") << listing("B", utc(1, 11, 45), 90, true, true) << "01/05"
                                 << "11:45 AM \u2014 1:15 PM" << 90 << "2024-05-01:15-45" << true;
        // On the server this runs from 23:30 to 00:30 the next day, yet the length must still come
        // out as 60 and not as a negative number.
        QTest::newRow("across midnight on the server, not here")
            << listing("N", utc(1, 19, 30), 60) << "01/05"
            << "19:30 \u2014 20:30" << 60 << "2024-05-01:23-30" << false;
        // 10:05 UTC was written as 14:05 by the server, and without Unix times it is shown just as
        // written.
        QTest::newRow("texts only, read as device time")
            << listing("C", utc(1, 10, 5), 45, false) << "01/05"
            << "14:05 \u2014 14:50" << 45 << "2024-05-01:14-05" << false;
        // The end is readable and past, so the row stays, with empty date and span. The length
        // falls back to 60 minutes, and timeshiftStart hands back a text it cannot parse
        // unchanged.
        QTest::newRow("no readable start")
            << QJsonObject{{"title", "QQ=="}, {"start", "yesterday"}, {"end", "2024-05-01 08:00:00"}} << ""
            << "" << 60 << "yesterday" << false;
    }

    void rowTexts() {
        QFETCH(QJsonObject, listing);
        QFETCH(QString, date);
        QFETCH(QString, span);
        QFETCH(int, minutes);
        QFETCH(QString, start);
        QFETCH(bool, twelveHour);
        // "Now" is 01:00 UTC on 2 May, later than the end of each row in the table, so the ended
        // rule cannot remove the one row under test.
        const QList<CatchUpRow> rows = CatchUpController::buildListings(
            {{"epg_listings", QJsonArray{listing}}}, utc(2, 1),
            twelveHour ? GuideTime::ClockStyle::TwelveHour : GuideTime::ClockStyle::TwentyFourHour);
        QCOMPARE(rows.size(), 1);
        const CatchUpRow &row = rows.first();
        QCOMPARE(row.date, date);
        QCOMPARE(row.span, span);
        QCOMPARE(row.durationMinutes, minutes);
        QCOMPARE(CatchUpController::timeshiftStart(row.start), start);
    }

    // A missing key gives an empty list, but a present one of the wrong type throws: first the
    // value is no array, then the array's items are no objects.
    void replyOfAnotherShapeFails() {
        QVERIFY_THROWS_EXCEPTION(TypeError,
                                 CatchUpController::buildListings({{"epg_listings", "none"}}, m_now));
        QVERIFY_THROWS_EXCEPTION(
            TypeError, CatchUpController::buildListings({{"epg_listings", QJsonArray{1, 2}}}, m_now));
    }

    void decodeTitle_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "Unknown";
        QTest::newRow("Base64 UTF-8")
            << QString::fromLatin1(QStringLiteral("Évening — أخبار").toUtf8().toBase64())
            << QStringLiteral("Évening — أخبار");
        // The spaces and the "!" lie outside the Base64 alphabet, so the title is taken as plain
        // text.
        QTest::newRow("not Base64") << "News at 9!"
                                    << "News at 9!";
        // This is valid Base64 for the single byte 0xFF, which cannot occur in UTF-8, so the text
        // is returned as it came.
        QTest::newRow("not UTF-8") << "/w=="
                                   << "/w==";
        QTest::newRow("Arabic as received") << QStringLiteral("أخبار") << QStringLiteral("أخبار");
        // Plain titles that happen to be Base64: of nothing, and of control characters.
        QTest::newRow("one letter") << "1"
                                    << "1";
        // The four letters decode to the bytes 0x16 0x29 0x66. That is valid UTF-8, so only the
        // control character 0x16 gives away that the title was plain.
        QTest::newRow("decodes to control characters") << "Film"
                                                       << "Film";
    }

    void decodeTitle() {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(CatchUpController::decodeTitle(title), expected);
    }
};

// Creates a QCoreApplication only, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(CatchUpControllerTest)
#include "catch_up_controller_test.moc"
