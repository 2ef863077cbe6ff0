/*
 * Tests the conversions between a guide's local time texts and Unix seconds. A server's offset
 * from UTC is derived by comparing a listing's local start text with its Unix timestamp; that
 * offset then serves to write instants as local text and to read such text back. The tables reuse
 * one instant, 1714584600, which is 17:30 UTC on 1 May 2024, so the rows of different tests can be
 * checked against each other. Unreadable input is expected to give an empty optional or an invalid
 * time.
 */
#include "core/utils/guide_time.h"

#include <QJsonObject>
#include <QTest>

#include <optional>

using OptionalSeconds = std::optional<qint64>;
using OptionalOffset = std::optional<int>;
// QTest keeps column values in Qt's meta-type system, so the optional types are declared to it
// before they are used as columns.
Q_DECLARE_METATYPE(OptionalSeconds)
Q_DECLARE_METATYPE(OptionalOffset)

namespace {
// Offsets are seconds to add to UTC to get local time: positive east of Greenwich (14400 here),
// negative west of it.
constexpr int kDubai = 4 * 3600;
constexpr int kNewYorkSummer = -4 * 3600;
} // namespace

class GuideTimeTest : public QObject {
    Q_OBJECT
private slots:
    void unixSeconds_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<OptionalSeconds>("expected");
        QTest::newRow("quoted") << QJsonValue(QStringLiteral("1714584600")) << OptionalSeconds(1714584600);
        QTest::newRow("quoted with blanks")
            << QJsonValue(QStringLiteral(" 1714584600 ")) << OptionalSeconds(1714584600);
        QTest::newRow("number") << QJsonValue(1714584600.0) << OptionalSeconds(1714584600);
        QTest::newRow("negative quoted") << QJsonValue(QStringLiteral("-3600")) << OptionalSeconds(-3600);
        QTest::newRow("garbage") << QJsonValue(QStringLiteral("soon")) << OptionalSeconds();
        QTest::newRow("guide text") << QJsonValue(QStringLiteral("2024-05-01 21:30:00")) << OptionalSeconds();
        QTest::newRow("empty text") << QJsonValue(QString()) << OptionalSeconds();
        QTest::newRow("quoted fraction") << QJsonValue(QStringLiteral("12.5")) << OptionalSeconds();
        // A fraction is refused, not cut to 12, whether it comes as a number or, as in the row
        // above, as text.
        QTest::newRow("fraction") << QJsonValue(12.5) << OptionalSeconds();
        QTest::newRow("bool") << QJsonValue(true) << OptionalSeconds();
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << OptionalSeconds();
        // Undefined is what QJsonObject gives for a key it does not hold, so this row stands for a
        // listing without the field.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << OptionalSeconds();
    }
    void unixSeconds() {
        QFETCH(QJsonValue, value);
        QFETCH(OptionalSeconds, expected);
        // Comparing optionals keeps "no value" apart from a valid 0, which is the epoch itself.
        QCOMPARE(GuideTime::unixSeconds(value), expected);
    }

    void serverOffset_data() {
        QTest::addColumn<QJsonObject>("listing");
        QTest::addColumn<OptionalOffset>("expected");
        // 21:30 in Dubai is 17:30 UTC; 21:30 in New York (summer) is 01:30 UTC the next day.
        QTest::newRow("Dubai, quoted")
            << QJsonObject{{"start", "2024-05-01 21:30:00"}, {"start_timestamp", "1714584600"}}
            << OptionalOffset(kDubai);
        QTest::newRow("Dubai, number")
            << QJsonObject{{"start", "2024-05-01 21:30:00"}, {"start_timestamp", 1714584600.0}}
            << OptionalOffset(kDubai);
        // The offset is the local text read as if it were UTC, minus the timestamp: 21:30 on 1 May
        // minus 01:30 on 2 May is -4 hours, or -14400.
        QTest::newRow("New York") << QJsonObject{{"start", "2024-05-01 21:30:00"},
                                                 {"start_timestamp", "1714613400"}}
                                  << OptionalOffset(kNewYorkSummer);
        QTest::newRow("UTC") << QJsonObject{{"start", "2024-05-01 17:30:00"},
                                            {"start_timestamp", "1714584600"}}
                             << OptionalOffset(0);
        QTest::newRow("no timestamp") << QJsonObject{{"start", "2024-05-01 21:30:00"}} << OptionalOffset();
        QTest::newRow("no start") << QJsonObject{{"start_timestamp", "1714584600"}} << OptionalOffset();
        QTest::newRow("start not a text")
            << QJsonObject{{"start", 1714584600.0}, {"start_timestamp", "1714584600"}} << OptionalOffset();
        QTest::newRow("garbage start")
            << QJsonObject{{"start", "tonight"}, {"start_timestamp", "1714584600"}} << OptionalOffset();
        QTest::newRow("garbage timestamp")
            << QJsonObject{{"start", "2024-05-01 21:30:00"}, {"start_timestamp", "x"}} << OptionalOffset();
        // Here the text is 52 hours ahead of the timestamp (21:30 on 3 May against 17:30 on 1
        // May). No time zone is that far from UTC, so no offset may be derived.
        QTest::newRow("days apart") << QJsonObject{{"start", "2024-05-03 21:30:00"},
                                                   {"start_timestamp", "1714584600"}}
                                    << OptionalOffset();
    }
    void serverOffset() {
        QFETCH(QJsonObject, listing);
        QFETCH(OptionalOffset, expected);
        QCOMPARE(GuideTime::serverOffsetSeconds(listing), expected);
    }

    void format_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<OptionalOffset>("offset");
        QTest::addColumn<QString>("expected");
        // 2024-12-31 22:00:00 UTC
        QTest::newRow("unknown offset is UTC")
            << qint64(1735682400) << OptionalOffset() << "2024-12-31 22:00:00";
        // Adding four hours to 22:00 on 31 December passes midnight, so day, month and year must
        // all roll over.
        QTest::newRow("Dubai, next year")
            << qint64(1735682400) << OptionalOffset(kDubai) << "2025-01-01 02:00:00";
        QTest::newRow("behind UTC") << qint64(1735682400) << OptionalOffset(-5 * 3600)
                                    << "2024-12-31 17:00:00";
        QTest::newRow("epoch") << qint64(0) << OptionalOffset(0) << "1970-01-01 00:00:00";
    }
    void format() {
        QFETCH(qint64, seconds);
        QFETCH(OptionalOffset, offset);
        QFETCH(QString, expected);
        QCOMPARE(GuideTime::format(seconds, offset), expected);
        // Reading the text back at the same offset gives the same instant.
        QCOMPARE(GuideTime::parse(expected, offset).toSecsSinceEpoch(), seconds);
    }

    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptionalOffset>("offset");
        QTest::addColumn<qint64>("expected"); // -1: unreadable
        QTest::newRow("Dubai") << "2024-05-01 21:30:00" << OptionalOffset(kDubai) << qint64(1714584600);
        // This row, the one above and the one below spell the same local time in three ways and
        // must give the same instant; missing seconds count as zero.
        QTest::newRow("letter T") << "2024-05-01T21:30:00" << OptionalOffset(kDubai) << qint64(1714584600);
        QTest::newRow("no seconds") << "2024-05-01 21:30" << OptionalOffset(kDubai) << qint64(1714584600);
        QTest::newRow("New York") << "2024-05-01 21:30:00" << OptionalOffset(kNewYorkSummer)
                                  << qint64(1714613400);
        QTest::newRow("unknown offset is UTC")
            << "2024-05-01 17:30:00" << OptionalOffset() << qint64(1714584600);
        QTest::newRow("surrounding blanks")
            << " 2024-05-01 17:30:00 " << OptionalOffset() << qint64(1714584600);
        QTest::newRow("empty") << "" << OptionalOffset() << qint64(-1);
        QTest::newRow("date only") << "2024-05-01" << OptionalOffset() << qint64(-1);
        // 2024 is a leap year, but its February ends on the 29th. The text must be refused and not
        // moved on to 1 March.
        QTest::newRow("no such day") << "2024-02-30 10:00:00" << OptionalOffset() << qint64(-1);
        QTest::newRow("no such hour") << "2024-05-01 25:00:00" << OptionalOffset() << qint64(-1);
        QTest::newRow("other separator") << "2024-05-01_21:30:00" << OptionalOffset() << qint64(-1);
        QTest::newRow("Unix time") << "1714584600" << OptionalOffset() << qint64(-1);
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(OptionalOffset, offset);
        QFETCH(qint64, expected);
        const QDateTime time = GuideTime::parse(text, offset);
        // A negative expectation marks a text that must not parse, so this table cannot hold a row
        // for an instant before 1970.
        if (expected < 0) {
            QVERIFY(!time.isValid());
            return;
        }
        QVERIFY(time.isValid());
        QCOMPARE(time.toSecsSinceEpoch(), expected);
        // The result must also carry the offset it was read with, which comparing instants alone
        // would not show. An unknown offset has to come out as UTC, that is 0.
        QCOMPARE(time.offsetFromUtc(), offset.value_or(0));
    }
};

QTEST_GUILESS_MAIN(GuideTimeTest)
#include "guide_time_test.moc"
