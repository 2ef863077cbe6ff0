// Reading the seasons and episodes of a series-information reply: the key and number orders, the
// episode defaults, the stream addresses, and the list-of-lists form some servers send.
#include "core/errors/errors.h"
#include "presentation/series/series_episodes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Wrapping the fragment in an object lets a bare null or string be parsed as a member value,
// whatever the root types the parser accepts. A typing slip in a fixture yields an empty document
// and so an undefined value, not an error.
QJsonValue episodesOf(const char *json) {
    return QJsonDocument::fromJson(QByteArray("{\"episodes\":") + json + "}").object().value("episodes");
}

// Passed to read as the address builder, so the expected addresses show which id and extension it
// was given: 21 and mp4 make S/21.mp4.
QString address(qint64 id, const QString &extension) {
    return QStringLiteral("S/%1.%2").arg(id).arg(extension);
}

QStringList titles(const QList<Episode> &episodes) {
    QStringList out;
    for (const Episode &e : episodes)
        out << e.title;
    return out;
}

} // namespace

class SeriesEpisodesTest : public QObject {
    Q_OBJECT

private slots:
    void keyedSeasons() {
        // Text order would put "10" before "2", so the expected keys prove a numeric sort. "extra"
        // holds no list and leaves no key.
        const SeriesSeasons s = SeriesSeasons::read(episodesOf(R"({
            "10": [{"id":"100","episode_num":1,"title":"Ten One"}],
            "2": [{"id":"23","episode_num":"3","title":"C","container_extension":"mkv"},
                  {"id":"21","episode_num":"1","title":"A","info":{"duration":"00:42:00","plot":"P"}},
                  {"id":"22","episode_num":"02"}],
            "1": [{"id":"x","title":"No number"}],
            "extra": "not a list"})"),
                                                    address);
        QCOMPARE(s.seasonKeys, QStringList({"1", "2", "10"}));
        // Input order is 3, 1, "02". Numbers sent as text still sort as numbers, and the untitled
        // episode is named from the parsed 2, not from "02".
        QCOMPARE(titles(s.seasons["2"]), QStringList({"A", "Episode 2", "C"}));
        const Episode &first = s.seasons["2"][0];
        QCOMPARE(first.duration, QString("00:42:00"));
        QCOMPARE(first.plot, QString("P"));
        // No container_extension was sent, so the extension falls back to mp4.
        QCOMPARE(first.url, QString("S/21.mp4"));
        QCOMPARE(s.seasons["2"][2].url, QString("S/23.mkv"));
        // Neither a number nor an id: number 0, address of id 0.
        QCOMPARE(s.seasons["1"][0].episodeNum, 0);
        QCOMPARE(s.seasons["1"][0].url, QString("S/0.mp4"));
    }

    // Seasons numbered from 0 arrive as a list of lists: keyed by the episodes' season, else the index.
    void listOfLists() {
        // The second list has no season, so its index 1 is the key, which the first list already
        // uses: the two merge into one season of three, sorted again by number.
        const SeriesSeasons s = SeriesSeasons::read(episodesOf(R"([
            [{"id":"1","episode_num":2,"season":1},{"id":"2","episode_num":1,"season":1}],
            [{"id":"3","episode_num":1}]])"),
                                                    address);
        QCOMPARE(s.seasonKeys, QStringList({"1"}));
        QCOMPARE(s.seasons["1"].size(), 3);
        QCOMPARE(s.seasons["1"][0].episodeNum, 1);

        const SeriesSeasons unnumbered = SeriesSeasons::read(
            episodesOf(R"([[{"id":"1","episode_num":1}],[{"id":"2","episode_num":1}]])"), address);
        QCOMPARE(unnumbered.seasonKeys, QStringList({"0", "1"}));
    }

    void nothingToList_data() {
        QTest::addColumn<QByteArray>("episodes");
        QTest::newRow("missing") << QByteArray("null");
        QTest::newRow("text") << QByteArray("\"none\"");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("empty list") << QByteArray("[]");
    }
    void nothingToList() {
        QFETCH(QByteArray, episodes);
        QVERIFY(SeriesSeasons::read(episodesOf(episodes.constData()), address).seasonKeys.isEmpty());
    }

    // Stricter than for a season that is not a list, which is skipped: a bad entry inside a list
    // throws.
    void episodeThatIsNotAnObject() {
        QVERIFY_THROWS_EXCEPTION(TypeError, SeriesSeasons::read(episodesOf(R"({"1":[3]})"), address));
    }
};

QTEST_GUILESS_MAIN(SeriesEpisodesTest)
#include "series_episodes_test.moc"
