// The trailer's rules: which video id an address names, which stream of the resolver's answer is
// played, and the resolver's program: missing, or stopped while it runs.
#include "core/errors/errors.h"
#include "core/utils/task_wait.h"
#include "data/remote/youtube_resolver.h"
#include "presentation/trailer/trailer_controller.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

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

    void missingProgramIsNamed() {
        YoutubeResolver::Settings settings;
        settings.program = QStringLiteral("velomar-no-such-program");
        settings.watchUrl = QStringLiteral("http://127.0.0.1:9/watch?v=");
        YoutubeResolver resolver(settings);
        try {
            TaskWait::waitFor(resolver.resolve(QStringLiteral("abc")), 10000);
            QFAIL("resolved without a program");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QStringLiteral("Trailers need the velomar-no-such-program program, "
                                                     "which is not installed."));
        }
    }

    // Closing a trailer stops its resolver at once: the run ends as closed, and the program is
    // killed and reaped later, never waited for on the window's thread.
    void closeDoesNotWaitForTheProgram() {
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("slow"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexec sleep 60\n");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        YoutubeResolver::Settings settings;
        settings.program = script;
        settings.watchUrl = QStringLiteral("http://127.0.0.1:9/watch?v=");
        auto *resolver = new YoutubeResolver(settings);
        QString failure;
        auto run = [](YoutubeResolver *r, QString *why) -> QCoro::Task<> {
            try {
                co_await r->resolve(QStringLiteral("abc"));
            } catch (const AppError &error) {
                *why = error.message();
            }
        }(resolver, &failure);
        QTRY_VERIFY(resolver->isRunning());
        QProcess *process = resolver->findChild<QProcess *>();
        QVERIFY(process);
        const qint64 pid = process->processId();
        QPointer<QProcess> watched(process);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Destroyed while process")));
        resolver->close();
        delete resolver;
        QTRY_COMPARE(failure, QStringLiteral("Closed."));
        // Killed, then reaped and its object gone once it has ended.
        QTRY_VERIFY(!watched);
        QVERIFY(::kill(pid_t(pid), 0) != 0);
    }
};

QTEST_GUILESS_MAIN(TrailerRulesTest)
#include "trailer_rules_test.moc"
