// The trailer's pure rules: which video id an address names, and which stream of the resolver's
// answer is played.
#include "core/errors/errors.h"
#include "data/remote/youtube_resolver.h"
#include "presentation/shared/trailer_controller.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

class TrailerRulesTest : public QObject {
    Q_OBJECT

private slots:
    void extractVideoId_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("id");
        QTest::newRow("watch page with time") << "https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=42s"
                                              << "dQw4w9WgXcQ";
        QTest::newRow("short link with share id") << "https://youtu.be/dQw4w9WgXcQ?si=abc"
                                                  << "dQw4w9WgXcQ";
        QTest::newRow("embed") << "https://www.youtube.com/embed/dQw4w9WgXcQ"
                               << "dQw4w9WgXcQ";
        QTest::newRow("bare key, padded") << "  dQw4w9WgXcQ "
                                          << "dQw4w9WgXcQ";
        QTest::newRow("other watch page, short key") << "http://127.0.0.1:8080/watch?v=k3y&x=1"
                                                     << "k3y";
        QTest::newRow("bare short key") << "k3y"
                                        << "k3y";
        QTest::newRow("empty") << ""
                               << "";
    }
    void extractVideoId() {
        QFETCH(QString, url);
        QFETCH(QString, id);
        QCOMPARE(TrailerController::extractVideoId(url), id);
    }

    void chooseStream_data() {
        QTest::addColumn<QJsonObject>("info");
        QTest::addColumn<QString>("chosen"); // "" : none, the resolver reports an error
        QTest::newRow("combined over faster video-only")
            << info({format("http://h/a", "none", "mp4a", 128), format("http://h/av", "avc1", "mp4a", 600),
                     format("http://h/v", "avc1", "none", 1200)})
            << "http://h/av";
        QTest::newRow("highest bitrate first, unknown codecs count")
            << info({format("https://h/low", "avc1", "mp4a", 300), format("https://h/unknown", {}, {}, 900)})
            << "https://h/unknown";
        QTest::newRow("only http(s) is played") << info({format("file:///etc/passwd", "avc1", "mp4a", 900),
                                                         format("http://h/av", "avc1", "mp4a", 300)})
                                                << "http://h/av";
        QTest::newRow("top-level address when no combined format")
            << info({format("http://h/v", "avc1", "none", 900)}, "https://h/top") << "https://h/top";
        QTest::newRow("nothing playable") << info({}, "rtmp://h/top") << "";
    }
    void chooseStream() {
        QFETCH(QJsonObject, info);
        QFETCH(QString, chosen);
        if (chosen.isEmpty())
            QVERIFY_THROWS_EXCEPTION(AppError, YoutubeResolver::chooseStream(info));
        else
            QCOMPARE(YoutubeResolver::chooseStream(info).toString(), chosen);
    }

private:
    // One entry of the resolver's "formats"; a null codec is left out, as when it is unknown.
    static QJsonObject format(const QString &url, const QString &vcodec, const QString &acodec, double tbr) {
        QJsonObject f{{"url", url}, {"tbr", tbr}};
        if (!vcodec.isNull())
            f.insert("vcodec", vcodec);
        if (!acodec.isNull())
            f.insert("acodec", acodec);
        return f;
    }
    static QJsonObject info(const QList<QJsonObject> &formats, const QString &url = {}) {
        QJsonArray list;
        for (const QJsonObject &f : formats)
            list << f;
        QJsonObject i{{"formats", list}};
        if (!url.isEmpty())
            i.insert("url", url);
        return i;
    }
};

QTEST_GUILESS_MAIN(TrailerRulesTest)
#include "trailer_rules_test.moc"
