// The address fallback both players use: which variants of an address are tried, in which order,
// and what the error panel says was tried.
#include "presentation/playback/address_fallback.h"

#include <QTest>

// Three tables feed AddressFallback: two for its static functions, which turn an address into an
// ordered list of variants or into a format label, and one for the object that walks a list of
// candidates. Qt Test runs each slot once per row of the _data function with its name. The walk
// takes one object through reset, advance to the end and restart, and checks what it reports once
// exhausted and once restarted.
class AddressFallbackTest : public QObject {
    Q_OBJECT

private slots:
    void variantsOf_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("expected");
        // The host has no dot, so in the rows built on this the last dot is the one of the
        // extension.
        const QString m = QStringLiteral("http://h/movie/u/p/7");
        QTest::newRow("query: alone")
            << "http://h/get.php?id=7.mp4" << QStringList{"http://h/get.php?id=7.mp4"};
        QTest::newRow("mp4 first, not repeated")
            << m + ".mp4" << QStringList{m + ".mp4", m + ".mkv", m + ".avi", m + ".m3u8", m + ".ts"};
        // The address as given stays first, bare dot included. The variants replace that dot and
        // do not add a second one: 7.mkv, not 7..mkv.
        QTest::newRow("empty extension")
            << m + "." << QStringList{m + ".", m + ".mkv", m + ".mp4", m + ".avi", m + ".m3u8", m + ".ts"};
        QTest::newRow("four characters replaced")
            << m + ".m3u8" << QStringList{m + ".m3u8", m + ".mkv", m + ".mp4", m + ".avi", m + ".ts"};
        // The last dot is the host's, with a path after it: the whole address gets the extensions.
        QTest::newRow("host dot") << "http://tv.example/live/u/p/42"
                                  << QStringList{"http://tv.example/live/u/p/42",
                                                 "http://tv.example/live/u/p/42.mkv",
                                                 "http://tv.example/live/u/p/42.mp4",
                                                 "http://tv.example/live/u/p/42.avi",
                                                 "http://tv.example/live/u/p/42.m3u8",
                                                 "http://tv.example/live/u/p/42.ts"};
        QTest::newRow("no dot") << "abc"
                                << QStringList{"abc", "abc.mkv", "abc.mp4", "abc.avi", "abc.m3u8", "abc.ts"};
    }

    void variantsOf() {
        QFETCH(QString, url);
        QFETCH(QStringList, expected);
        QCOMPARE(AddressFallback::variantsOf(url), expected);
    }

    void formatOf_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("format");
        QTest::newRow("hls") << "http://h/live/u/p/1.m3u8"
                             << "HLS";
        QTest::newRow("mpeg-ts") << "http://h/live/u/p/1.ts"
                                 << "MPEG-TS";
        QTest::newRow("no extension") << "http://h/live/u/p/1"
                                      << "RAW";
        // The query comes last here, so the address ends in "x=1" and .ts no longer decides the
        // format.
        QTest::newRow("ts only as an ending") << "http://h/live/u/p/1.ts?x=1"
                                              << "RAW";
    }

    void formatOf() {
        QFETCH(QString, url);
        QFETCH(QString, format);
        QCOMPARE(AddressFallback::formatOf(url), format);
    }

    // Each failure moves to the next candidate until none is left; a restart goes back to the first.
    void walk_data() {
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<QString>("formatsTried");
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("one") << QStringList{"a.m3u8"} << "HLS";
        QTest::newRow("three") << QStringList{"a.m3u8", "a.ts", "a"} << "HLS \u2192 MPEG-TS \u2192 RAW";
        // The fourth candidate, b, would be RAW a second time; the text still names three formats.
        QTest::newRow("more than the formats")
            << QStringList{"a.m3u8", "a.ts", "a", "b"} << "HLS \u2192 MPEG-TS \u2192 RAW";
    }

    void walk() {
        QFETCH(QStringList, candidates);
        QFETCH(QString, formatsTried);
        AddressFallback fallback;
        fallback.reset(candidates);
        QStringList tried;
        // The loop reads current() before it advances, so an empty list must not enter it, or
        // tried would gain an empty entry.
        if (fallback.hasCurrent()) {
            do
                tried << fallback.current();
            while (fallback.advance());
        }
        QCOMPARE(tried, candidates);
        // The advance() that returns false still moves past the last candidate: after three
        // candidates index() is 3 and current() is empty.
        QVERIFY(!fallback.hasCurrent());
        QCOMPARE(fallback.current(), QString());
        QCOMPARE(fallback.index(), candidates.size());
        QCOMPARE(fallback.formatsTried(), formatsTried);
        fallback.restart();
        QCOMPARE(fallback.index(), 0);
        // value(0) gives an empty string for an empty list, where at(0) would assert, so the row
        // "none" can pass through here too.
        QCOMPARE(fallback.current(), candidates.value(0));
    }
};

QTEST_GUILESS_MAIN(AddressFallbackTest)
#include "address_fallback_test.moc"
