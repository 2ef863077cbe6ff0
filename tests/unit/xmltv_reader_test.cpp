// The XMLTV reader on small documents, fed whole and in slices down to single bytes: what real
// guides send (offsets, references, CDATA, several titles, programmes without a stop) and what
// they get wrong (unescaped "&" and "<", unclosed tags), each bad programme costing only itself.
#include "data/models/xmltv_reader.h"

#include <QTest>

namespace {

// Gathers everything one run of the reader hands over. The lists keep the order of the callbacks,
// which missingStops() depends on, and the other fields are copied out after the end of input.
struct Read {
    QList<GuideChannel> channels;
    QList<GuideProgramme> programmes;
    qint64 unreadable = 0;
    bool complete = false;
    bool guide = false;
};

// Feeds the document in pieces of the given size, the last one cut short by qMin because sliced()
// must stay inside the array: 10 bytes in slices of 4 go in as 4, 4 and 2. The slice must be above
// zero, or the loop would not advance. An empty document is never fed and goes straight to
// finish().
Read readIn(const QByteArray &document, qsizetype slice) {
    Read out;
    // The callbacks write into the local result by reference, so it is declared before the reader
    // and outlives it. The "ar" passed here is the preferred language that the title and
    // display-name checks count on.
    XmltvReader reader(
        {[&](GuideChannel &&c) { out.channels << c; }, [&](GuideProgramme &&p) { out.programmes << p; }},
        QStringLiteral("ar"));
    for (qsizetype from = 0; from < document.size(); from += slice)
        reader.feed(QByteArrayView(document).sliced(from, qMin(slice, document.size() - from)));
    // The end must be announced before the count is read: only then is it known that a programme
    // still waiting for a stop has no successor.
    out.complete = reader.finish();
    out.unreadable = reader.unreadable();
    out.guide = reader.sawGuide();
    return out;
}

// Wraps a body in a whole document that ends with its root closed. The result is never empty, so
// cases() can use its size as a slice.
QByteArray guide(const QByteArray &body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
           "<tv generator-info-name=\"test\">\n" +
           body + "</tv>\n";
}

QByteArray programme(const QByteArray &attributes, const QByteArray &inside) {
    return "<programme " + attributes + ">" + inside + "</programme>\n";
}

// Carries a stop as well as a start, so a programme built from it does not depend on the one after
// it.
const QByteArray kNoon = "start=\"20261217120000 +0000\" stop=\"20261217130000 +0000\" channel=\"a.ar\"";
constexpr qint64 kNoonUtc = 1797508800; // 2026-12-17 12:00 UTC

} // namespace

// Qt Test runs the private slots and pairs a test with its rows by name, cases() with
// cases_data(). Renaming one of a pair without the other leaves the test without its data.
class XmltvReaderTest : public QObject {
    Q_OBJECT

private slots:
    void cases_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("titles");
        // Qt Test checks the type of each cell against its column, hence the 0LL and 1LL in the
        // rows: a plain 0 is an int and would not match qint64.
        QTest::addColumn<qint64>("unreadable");

        QTest::newRow("plain") << programme(kNoon, "<title>News</title>") << QStringList{"News"} << 0LL;
        // Covers a named, a decimal and a hexadecimal reference in one title; &#38; gives "&" and
        // &#x41; gives "A".
        QTest::newRow("references") << programme(kNoon,
                                                 "<title>Tom &amp; Jerry &#38; &#x41;&lt;3&gt;</title>")
                                    << QStringList{"Tom & Jerry & A<3>"} << 0LL;
        // XML itself does not define &nbsp;, so the text stays as written and the programme is not
        // lost over it.
        QTest::newRow("an HTML name kept")
            << programme(kNoon, "<title>A&nbsp;B</title>") << QStringList{"A&nbsp;B"} << 0LL;
        QTest::newRow("CDATA") << programme(kNoon, "<title><![CDATA[Fish & <Chips>]]></title>")
                               << QStringList{"Fish & <Chips>"} << 0LL;
        // The Arabic title comes second, so this passes only if language outranks order.
        QTest::newRow("the preferred language")
            << programme(kNoon, "<title lang=\"en\">News</title><title lang=\"ar\">أخبار</title>")
            << QStringList{"أخبار"} << 0LL;
        QTest::newRow("else the first")
            << programme(kNoon, "<title lang=\"en\">News</title><title lang=\"fr\">Infos</title>")
            << QStringList{"News"} << 0LL;
        QTest::newRow("an unescaped ampersand")
            << programme(kNoon, "<title>Tom & Jerry</title>") + programme(kNoon, "<title>Next</title>")
            << QStringList{"Next"} << 1LL;
        // The stray tag is never closed, so </title> meets the wrong open element. The second
        // programme shows that reading picks up again afterwards.
        QTest::newRow("an unescaped tag")
            << programme(kNoon, "<title>Match <Live></title>") + programme(kNoon, "<title>Next</title>")
            << QStringList{"Next"} << 1LL;
        // The next <programme> opens while the first is still open; the first is counted as lost
        // and the second must come through untouched.
        QTest::newRow("a programme never closed")
            << QByteArray("<programme " + kNoon + "><title>Lost</title>\n") +
                   programme(kNoon, "<title>Next</title>")
            << QStringList{"Next"} << 1LL;
        QTest::newRow("no channel") << programme("start=\"20261217120000\"", "<title>X</title>")
                                    << QStringList{} << 1LL;
        QTest::newRow("an unreadable start")
            << programme("start=\"tomorrow\" channel=\"a.ar\"", "<title>X</title>") << QStringList{} << 1LL;
        QTest::newRow("a stop before the start")
            << programme("start=\"20261217120000\" stop=\"20261217110000\" channel=\"a.ar\"",
                         "<title>X</title>")
            << QStringList{} << 1LL;
        // The title follows a nested block, so skipping must end at the right closing tag, and the
        // text inside the skipped children must not leak into the title.
        QTest::newRow("unknown children skipped")
            << programme(kNoon, "<credits><actor>A</actor><actor>B</actor></credits><title>With cast</title>"
                                "<rating system=\"x\"><value>PG</value></rating>")
            << QStringList{"With cast"} << 0LL;
    }
    void cases() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, titles);
        QFETCH(qint64, unreadable);
        const QByteArray document = guide(body);
        // The whole document at once is the reference; 7 and 1 then move the cuts through tags,
        // references and CDATA marks. At one byte per call, each two-byte Arabic letter is also
        // split across calls.
        for (const qsizetype slice : {document.size(), qsizetype(7), qsizetype(1)}) {
            const Read read = readIn(document, slice);
            QStringList seen;
            for (const GuideProgramme &p : read.programmes)
                seen << p.title;
            QCOMPARE(seen, titles);
            QCOMPARE(read.unreadable, unreadable);
            QVERIFY(read.complete);
        }
    }

    // Checks each field once, with repeated elements to show which wins: the "ar" display name and
    // the first category. The reference in the icon address is decoded in an attribute, not only
    // in text.
    void fields() {
        const QByteArray document = guide(
            "<channel id=\"a.ar\"><display-name lang=\"ar\">قناة "
            "أ</display-name><display-name>A</display-name>"
            "<icon src=\"http://logo/a.png?x=1&amp;y=2\"/></channel>\n"
            "<channel id=\"empty\"/>\n" +
            programme("start=\"20261217160000 +0400\" stop=\"20261217173000 +0400\" channel=\"a.ar\"",
                      "<title>News</title><desc>All the &quot;news&quot;.</desc><category>News</category>"
                      "<category>Info</category><episode-num system=\"onscreen\">S01E05</episode-num>"
                      "<icon src=\"http://img/p.png\" />"));
        const Read read = readIn(document, 5);
        QCOMPARE(read.channels.size(), 2);
        QCOMPARE(read.channels[0], (GuideChannel{"a.ar", "قناة أ", "http://logo/a.png?x=1&y=2"}));
        // A self-closed channel without a name or icon is still delivered, with only its id set.
        QCOMPARE(read.channels[1], (GuideChannel{"empty", {}, {}}));
        QCOMPARE(read.programmes.size(), 1);
        const GuideProgramme &p = read.programmes[0];
        QCOMPARE(p.channel, QStringLiteral("a.ar"));
        QCOMPARE(p.start, kNoonUtc); // 16:00 at +04:00
        // 17:30 at +04:00 is 13:30 UTC, 90 minutes or 5400 seconds after the start.
        QCOMPARE(p.stop, kNoonUtc + 5400);
        QCOMPARE(p.description, QStringLiteral("All the \"news\"."));
        QCOMPARE(p.category, QStringLiteral("News"));
        QCOMPARE(p.episode, QStringLiteral("S01E05"));
        QCOMPARE(p.icon, QStringLiteral("http://img/p.png"));
    }

    // Without a stop, a programme ends where the next one of its channel starts; the last of its
    // channel has no end and is dropped.
    void missingStops() {
        const QByteArray document = guide(
            programme("start=\"20261217120000\" channel=\"a\"", "<title>1</title>") +
            programme("start=\"20261217120000\" stop=\"20261217140000\" channel=\"b\"", "<title>b</title>") +
            programme("start=\"20261217124500\" channel=\"a\"", "<title>2</title>"));
        const Read read = readIn(document, 3);
        QCOMPARE(read.programmes.size(), 2);
        // "b" comes first although it is second in the document: it has its own stop, while "1" is
        // held until "2" arrives.
        QCOMPARE(read.programmes[0].title, QStringLiteral("b"));
        QCOMPARE(read.programmes[1].title, QStringLiteral("1"));
        // "2" starts at 12:45, which ends "1" after 45 minutes, or 2700 seconds.
        QCOMPARE(read.programmes[1].stop, kNoonUtc + 2700);
        QCOMPARE(read.unreadable, 1);
    }

    void times_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("expected"); // -1: unreadable
        QTest::newRow("utc") << QByteArray("20261217120000 +0000") << kNoonUtc;
        QTest::newRow("no zone") << QByteArray("20261217120000") << kNoonUtc;
        QTest::newRow("no seconds") << QByteArray("202612171200 +0000") << kNoonUtc;
        // An offset is taken away from the local time: 15:30 less 3:30 is 12:00 UTC, and 07:00 at
        // -05:00 gives the same instant.
        QTest::newRow("east") << QByteArray("20261217153000 +0330") << kNoonUtc;
        QTest::newRow("west") << QByteArray("20261217070000 -0500") << kNoonUtc;
        QTest::newRow("a leap day") << QByteArray("20280229000000") << 1835395200LL;
        QTest::newRow("a month 13") << QByteArray("20261317120000") << -1LL;
        QTest::newRow("a bad zone") << QByteArray("20261217120000 CET") << -1LL;
        QTest::newRow("too short") << QByteArray("2026121712") << -1LL;
    }
    void times() {
        QFETCH(QByteArray, text);
        QFETCH(qint64, expected);
        // An empty result becomes -1, which no readable row expects, so one column serves both
        // outcomes.
        QCOMPARE(XmltvReader::parseTime(text).value_or(-1), expected);
    }

    void notWholeOrNotAGuide_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("guide");
        QTest::addColumn<int>("programmes");
        const QByteArray whole =
            guide(programme(kNoon, "<title>1</title>") + programme(kNoon, "<title>2</title>"));
        // The cut falls after the second programme has opened, so only the first is delivered. The
        // next row loses just the closing root: both programmes arrive, yet the document is still
        // not complete.
        QTest::newRow("cut in a programme") << whole.left(whole.indexOf("<title>2")) << true << 1;
        QTest::newRow("cut before the end") << whole.left(whole.indexOf("</tv>")) << true << 2;
        QTest::newRow("an HTML page") << QByteArray("<html><body>Not found</body></html>") << false << 0;
        QTest::newRow("a JSON error") << QByteArray("{\"user_info\":{\"auth\":0}}") << false << 0;
        QTest::newRow("nothing") << QByteArray() << false << 0;
    }
    void notWholeOrNotAGuide() {
        QFETCH(QByteArray, document);
        QFETCH(bool, guide);
        QFETCH(int, programmes);
        const Read read = readIn(document, 4);
        QVERIFY(!read.complete);
        // A cut guide and a foreign document are both incomplete; this flag is what tells them
        // apart.
        QCOMPARE(read.guide, guide);
        QCOMPARE(read.programmes.size(), programmes);
    }
};

// The tests need no GUI, so this main runs without one. The class is declared in a .cpp file, so
// its moc output has to be included below it.
QTEST_GUILESS_MAIN(XmltvReaderTest)
#include "xmltv_reader_test.moc"
