// The video item in a real OpenGL window on the session's X server: frames reach the screen, the fit
// modes change the picture, and tearing the player down while a load is in flight is clean.
#include "demo_movies.h"
#include "demo_provider.h"
#include "player/media_player_engine.h"
#include "player/video_item.h"
#include "window_support.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

constexpr int kLoadTimeoutMs = 30000;

int threadCount() {
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Share of pixels in a row band that are clearly not black.
double litShare(const QImage &image, int top, int bottom) {
    int lit = 0;
    int total = 0;
    for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y) {
        for (int x = 0; x < image.width(); ++x, ++total) {
            if (qGray(image.pixel(x, y)) > 40)
                ++lit;
        }
    }
    return total ? double(lit) / total : 0.0;
}

using WindowSupport::screenshotDir;

// A window holding one video item that fills it, with the item's engine.
struct Player {
    std::unique_ptr<QQuickWindow> window = std::make_unique<QQuickWindow>();
    MediaPlayerEngine *engine = new MediaPlayerEngine();
    VideoItem *video = new VideoItem(window->contentItem());

    explicit Player(QSize size) {
        window->setColor(Qt::black);
        window->resize(size);
        video->setSize(size);
        video->setEngine(engine);
    }
    ~Player() {
        delete video;
        delete engine;
    }

    bool drawsMore(int frames) const {
        const int target = video->framesDrawn() + frames;
        return QTest::qWaitFor([&] { return video->framesDrawn() >= target; }, kLoadTimeoutMs);
    }
};

} // namespace

class PlayerWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DemoProvider> m_provider;
    DemoMovies m_movies;

    bool movieRequestStarted() {
        // A fault with times=1 leaves the provider's list once a request has taken it.
        QNetworkAccessManager nam;
        std::unique_ptr<QNetworkReply> reply(
            nam.get(QNetworkRequest(QUrl(m_provider->url() + "/control/faults"))));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        return reply->error() == QNetworkReply::NoError && reply->readAll().trimmed() == "[]";
    }

private Q_SLOTS:
    void initTestCase() {
        QCOMPARE(QQuickWindow::graphicsApi(), QSGRendererInterface::OpenGL);
        m_provider = std::make_unique<DemoProvider>();
        QVERIFY2(m_provider->isRunning(), qPrintable(m_provider->errorString()));
        m_movies = DemoMovies::find(*m_provider);
        QVERIFY(m_movies.isComplete());
    }

    void init() { QVERIFY(m_provider->resetFaults()); }

    void drawsFrames() {
        Player player(QSize(640, 360));
        QSignalSpy errors(player.engine, &MediaPlayerEngine::errorOccurred);
        // Opened before the window exists: the load waits for the render context.
        QVERIFY(!player.engine->isReady());
        player.engine->open(m_movies.mp4);
        player.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(player.window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(player.engine->isReady(), kLoadTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(player.engine->isPlaying() && player.engine->position() > 1.0,
                                 kLoadTimeoutMs);
        QVERIFY(player.drawsMore(5));

        const QImage frame = player.window->grabWindow();
        QVERIFY(frame.save(screenshotDir() + "/player_frame.png"));
        QCOMPARE(frame.size(), QSize(640, 360));
        QVERIFY2(litShare(frame, 0, frame.height()) > 0.3,
                 qPrintable(QString::number(litShare(frame, 0, frame.height()))));

        // Subtitles in the house style, for the eye.
        player.engine->setSubtitleTrack(player.engine->subtitleTracks().value(0).id);
        player.engine->seek(6.5);
        QTRY_VERIFY_WITH_TIMEOUT(player.engine->position() > 6.8, kLoadTimeoutMs);
        QVERIFY(player.drawsMore(2));
        QVERIFY(player.window->grabWindow().save(screenshotDir() + "/player_subtitles.png"));
        QCOMPARE(errors.count(), 0);
    }

    void fitModes_data() {
        // In a square window a 16:9 picture fits with bars above and below (87 px at 400 x 400);
        // unscaled it keeps its 360 rows (20 px bars).
        QTest::addColumn<MediaPlayerEngine::FitMode>("mode");
        QTest::addColumn<bool>("topLit");  // rows 0..15
        QTest::addColumn<bool>("bandLit"); // rows 40..60
        QTest::newRow("contain") << MediaPlayerEngine::FitMode::Contain << false << false;
        QTest::newRow("fill") << MediaPlayerEngine::FitMode::Fill << true << true;
        QTest::newRow("cover") << MediaPlayerEngine::FitMode::Cover << true << true;
        QTest::newRow("none") << MediaPlayerEngine::FitMode::None << false << true;
    }

    void fitModes() {
        QFETCH(MediaPlayerEngine::FitMode, mode);
        QFETCH(bool, topLit);
        QFETCH(bool, bandLit);
        Player player(QSize(400, 400));
        player.video->setFitMode(mode);
        player.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(player.window.get()));
        player.engine->open(m_movies.mkv);
        QTRY_VERIFY_WITH_TIMEOUT(player.engine->isPlaying() && player.engine->position() > 0.5,
                                 kLoadTimeoutMs);
        QVERIFY(player.drawsMore(5));
        const QImage frame = player.window->grabWindow();
        QVERIFY(
            frame.save(screenshotDir() + QStringLiteral("/player_fit_%1.png").arg(QTest::currentDataTag())));
        QCOMPARE(litShare(frame, 0, 16) > 0.2, topLit);
        QCOMPARE(litShare(frame, 40, 60) > 0.2, bandLit);
        QVERIFY(litShare(frame, 190, 210) > 0.2);
    }

    // Teardown while the provider holds back the movie's headers: nothing crashes, and every thread
    // the player started ends.
    void teardownWhileLoading_data() {
        QTest::addColumn<QString>("order");
        QTest::newRow("engine first") << "engine";
        QTest::newRow("item first") << "item";
        QTest::newRow("window first") << "window";
    }

    void teardownWhileLoading() {
        QFETCH(QString, order);
        QQuickWindow baselineWindow;
        baselineWindow.resize(320, 180);
        baselineWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&baselineWindow));

        const int baseline = threadCount();
        {
            QVERIFY(m_provider->addFault(QStringLiteral("scope=movie&kind=delay&ms=5000&times=1")));
            Player player(QSize(320, 180));
            player.window->show();
            QVERIFY(QTest::qWaitForWindowExposed(player.window.get()));
            player.engine->open(m_movies.mp4);
            QTRY_VERIFY_WITH_TIMEOUT(player.engine->isReady(), kLoadTimeoutMs);
            QTRY_VERIFY_WITH_TIMEOUT(movieRequestStarted(), kLoadTimeoutMs);
            QVERIFY(player.engine->isBuffering());
            QVERIFY(threadCount() > baseline);

            if (order == QLatin1String("engine")) {
                delete player.engine;
                player.engine = nullptr;
                QSignalSpy swapped(player.window.get(), &QQuickWindow::frameSwapped);
                QVERIFY(swapped.wait(kLoadTimeoutMs));
            } else if (order == QLatin1String("item")) {
                delete player.video;
                player.video = nullptr;
                player.window->update();
                QSignalSpy swapped(player.window.get(), &QQuickWindow::frameSwapped);
                QVERIFY(swapped.wait(kLoadTimeoutMs));
            } else {
                player.window.reset();
                player.video = nullptr;
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(threadCount(), baseline, kLoadTimeoutMs);
    }
};

int main(int argc, char *argv[]) {
    // libmpv draws through OpenGL, so the scene graph must use it too.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    PlayerWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "player_window_test.moc"
