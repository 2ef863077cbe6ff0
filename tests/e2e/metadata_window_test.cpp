// Metadata in the real program's window against the demo provider: a row of cards (a title with
// metadata and its rating badge, titles without it, progress bars) under the genre chips, and the
// trailer player: a demo trailer plays, a bad argument and an unknown video say so, and closing it
// while the resolver runs leaves no child process and no player thread. No log line names the
// account's password. Screenshots go to build/screenshots/.
#include "data/remote/tmdb_api_service.h"
#include "player/video_item.h"
#include "presentation/trailer/trailer_controller.h"
#include "window_support.h"
#include "window_test.h"

#include <QDir>
#include <QJsonArray>
#include <QQmlComponent>
#include <QSignalSpy>

#include <memory>

using namespace WindowSupport;

namespace {

constexpr int kPlayTimeoutMs = 30000;
const QString kUser = QStringLiteral("careful");
// cleanupTestCase searches the log for this exact text, so it has to be a string that no ordinary
// message would contain by chance.
const QString kPassword = QStringLiteral("Zq7vaultKx9");

// Filled by keepMessage from the moment initTestCase installs it, and read once at the end by
// cleanupTestCase.
QStringList g_log;
QtMessageHandler g_previousHandler = nullptr;

// Stores the message and passes it on, so the usual test output still appears. The null check
// covers a message that arrives before the result of qInstallMessageHandler has been stored.
void keepMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    g_log << message;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Children of this process running the stream resolver.
int resolverProcesses() {
    const QString self = QString::number(QCoreApplication::applicationPid());
    int count = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // The listing of /proc also holds directories that are not processes, and a process may
        // end between the listing and this line. Both fail to open and are skipped.
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ...": the fields after the last ')'.
        const QByteArray line = stat.readAll();
        // The name in parentheses may itself hold spaces or a ')', so the split starts after the
        // last one. For "812 (a b) S 640 ..." the +2 skips ") " and leaves "S 640 ...", which
        // makes fields[0] the state and fields[1] the parent's id, 640.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // Only direct children count; a process started by the resolver itself has another parent
        // id. A child that has ended but not been reaped has an empty command line and is not
        // counted either.
        if (fields.size() > 1 && fields[1] == self.toLatin1() && cmdline.readAll().contains("yt-dlp"))
            ++count;
    }
    return count;
}

// A test page laid over the program's own screens by its high z. The root properties are filled in
// when the page is created, and the objectName values are what the test looks items up by. The
// cards differ on purpose: known movie with partial progress, known series with none, unknown
// title with a picture and full progress, unknown title with nothing.
const char *kCardsQml = R"(
import QtQuick
import Velomar

Rectangle {
    id: page
    property string knownTitle
    property string knownSeries
    property string providerPicture
    color: AppTheme.screenBackground
    z: 1000

    Column {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 20

        GenreChipsBar {
            objectName: "chips"
            width: parent.width
            height: implicitHeight
            selectedId: "action"
        }

        Row {
            spacing: 12

            MovieCard {
                objectName: "cardKnown"
                width: 150; height: 260
                title: page.knownTitle
                progress: 0.4
            }
            MovieCard {
                objectName: "cardSeries"
                width: 150; height: 260
                title: page.knownSeries
                isMovie: false
            }
            MovieCard {
                objectName: "cardProviderPicture"
                width: 150; height: 260
                title: "Qzxv Nowhere Film"
                imageUrl: page.providerPicture
                progress: 1
            }
            MovieCard {
                objectName: "cardNothing"
                width: 150; height: 260
                title: "Qzxv Nowhere Either"
            }
        }
    }
}
)";

} // namespace

// The test functions share one window, one session and one provider, and run in the order they are
// declared. Each therefore puts back what it changed: the window returns to 1600x900 and the
// trailer screen is closed before the next one starts.
class MetadataWindowTest : public WindowTest {
    Q_OBJECT

    QQuickItem *in(const QString &parent, const QString &name) { return findItem(item(parent), name); }

    // Looked up afresh on each call because the controller lives under the trailer screen. The
    // result is null whenever that screen is not open, so call it only after openTrailer has
    // succeeded.
    TrailerController *trailer() {
        QQuickItem *screen = item(QStringLiteral("/trailer"));
        return screen ? screen->findChild<TrailerController *>() : nullptr;
    }

    bool openTrailer(const QString &argument) {
        if (m_router->navigate(AppRouter::Operation::Push, QStringLiteral("/trailer"), argument) < 0)
            return false;
        // Waiting for full opacity as well as for the controller means that later clicks and keys
        // arrive after the screen's transition.
        return QTest::qWaitFor([&] { return trailer() && item("/trailer")->opacity() == 1.0; }, 10000);
    }

    // The first demo title of that kind the metadata knows, with a poster and a rating.
    QString knownTitle(const QString &action, bool isMovie) {
        TmdbApiService &metadata = m_session.root()->metadata();
        for (const QJsonValue &value : m_provider->fetchArray(action)) {
            const QString name = value.toObject().value(QStringLiteral("name")).toString();
            const auto record =
                TaskWait::waitFor(isMovie ? metadata.getMovieInfo(std::nullopt, name, std::nullopt)
                                          : metadata.getSeriesInfo(std::nullopt, name, std::nullopt),
                                  30000);
            // A missing rating counts as 0 and rules the title out, since the badge check needs
            // one. Movies must also have a trailer, because the trailer tests play the title
            // returned here.
            if (record && record->found && record->posterUrl && record->rating.value_or(0) > 0 &&
                (!isMovie || record->trailerUrl))
                return name;
        }
        // An empty string means that no title in the list qualified.
        return {};
    }

private slots:
    void initTestCase() {
        // Installed before anything else starts, so that messages from start-up and sign-in are
        // searched for the password too.
        g_previousHandler = qInstallMessageHandler(keepMessage);
        QCOMPARE(startProvider(), QString());
        // These addresses need the running provider's URL and must be set before the window
        // starts, so the order is provider, environment, window.
        qputenv("VELOMAR_METADATA_PROXY_URL", (m_provider->url() + "/tmdb").toUtf8());
        qputenv("VELOMAR_TMDB_IMAGE_URL", (m_provider->url() + "/t/p").toUtf8());
        qputenv("VELOMAR_YOUTUBE_WATCH_URL", (m_provider->url() + "/watch?v=").toUtf8());
        QCOMPARE(startWindow(QSize(1600, 900), kUser, kPassword), QString());
    }

    void cleanupTestCase() {
        // The window stops while keepMessage is still installed, so shutdown messages are kept as
        // well. The handler is restored before the loop, so g_log no longer grows while it is
        // read.
        stopWindow();
        qInstallMessageHandler(g_previousHandler);
        for (const QString &line : std::as_const(g_log))
            QVERIFY2(!line.contains(kPassword), qPrintable(line));
    }

    void cardsShowMetadataRatingsAndProgress() {
        const QString movie = knownTitle(QStringLiteral("get_vod_streams"), true);
        const QString series = knownTitle(QStringLiteral("get_series"), false);
        QVERIFY(!movie.isEmpty() && !series.isEmpty());
        const QString picture = m_provider->fetchArray(QStringLiteral("get_vod_streams"))[0]
                                    .toObject()
                                    .value("stream_icon")
                                    .toString();
        QVERIFY(picture.startsWith("http"));

        // The page is built in the running program's engine, so its cards work with the same
        // session and metadata as the real screens.
        QQmlComponent component(&m_session.startup().engine());
        component.setData(kCardsQml, QUrl(QStringLiteral("qrc:/tests/Cards.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The pointer owns the page and deletes it when the test ends, which takes it out of the
        // window. setParentItem below sets only the visual parent, not the owner.
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{"knownTitle", movie}, {"knownSeries", series}, {"providerPicture", picture}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *page = qobject_cast<QQuickItem *>(object.get());
        page->setParentItem(m_window->contentItem());
        // The page's root has no anchors, so its size is set by hand here and again after the
        // window is resized.
        page->setSize(m_window->contentItem()->size());

        // Metadata posters replace the placeholder; the movie and the series carry their badges.
        for (const QString card : {"cardKnown", "cardSeries"}) {
            QQuickItem *poster = in(card, "picture");
            QVERIFY(poster);
            QTRY_VERIFY_WITH_TIMEOUT(poster->property("status").toInt() == 1 /* Image.Ready */, 30000);
            QTRY_COMPARE(poster->opacity(), 1.0); // faded in
            // The prefix is the image address set in initTestCase, which shows that the poster
            // came from the metadata; these two cards were given no picture of their own.
            QVERIFY(
                poster->property("source").toUrl().toString().startsWith(m_provider->url() + "/t/p/w500/"));
            QTRY_VERIFY_WITH_TIMEOUT(in(card, "ratingBadge"), 30000);
            QVERIFY(!in(card, "errorView"));
        }
        // Nothing found: the provider's picture stays; with none, the icon on dark.
        QTRY_VERIFY_WITH_TIMEOUT(in("cardProviderPicture", "picture") &&
                                     in("cardProviderPicture", "picture")->property("status").toInt() == 1,
                                 30000);
        QCOMPARE(in("cardProviderPicture", "picture")->property("source").toUrl().toString(), picture);
        QTRY_VERIFY_WITH_TIMEOUT(in("cardNothing", "errorView"), 30000);
        QVERIFY(!in("cardNothing", "ratingBadge"));
        QVERIFY(!in("cardProviderPicture", "ratingBadge"));

        // Progress: 40 % of the track, a full bar, and none for a title not started.
        QQuickItem *track = in("cardKnown", "progressTrack");
        QVERIFY(track);
        // With progress 0.4, a track 150 wide needs a fill of 60.
        QCOMPARE(in("cardKnown", "progressFill")->width(), track->width() * 0.4);
        QCOMPARE(in("cardProviderPicture", "progressFill")->width(),
                 in("cardProviderPicture", "progressTrack")->width());
        QVERIFY(!in("cardSeries", "progressTrack"));
        QVERIFY(item("chip_action"));

        // The focused card shows its outline; Enter opens it.
        QQuickItem *card = item("cardKnown");
        // The card is known here only as a QQuickItem, which has no tapped signal in C++, so the
        // signal is connected by name.
        QSignalSpy tapped(card, SIGNAL(tapped()));
        card->forceActiveFocus();
        QTest::keyClick(m_window, Qt::Key_Return);
        QCOMPARE(tapped.count(), 1);
        QTRY_VERIFY(save(m_window, QStringLiteral("cards.png")));
        m_window->resize(800, 500);
        // Resizing takes effect later, so the new width is awaited before the page is fitted and
        // the picture saved.
        QTRY_COMPARE(m_window->contentItem()->width(), 800.0);
        page->setSize(m_window->contentItem()->size());
        QVERIFY(save(m_window, QStringLiteral("cards_small.png")));
        m_window->resize(1600, 900);
        QTRY_COMPARE(m_window->contentItem()->width(), 1600.0);
    }

    void trailerPlays() {
        const QString movie = knownTitle(QStringLiteral("get_vod_streams"), true);
        const auto record = TaskWait::waitFor(
            m_session.root()->metadata().getMovieInfo(std::nullopt, movie, std::nullopt), 30000);
        QVERIFY(record && record->trailerUrl);
        QVERIFY(openTrailer(*record->trailerUrl));
        QVERIFY(item("trailerLoading"));
        auto *video = qobject_cast<VideoItem *>(item("trailerVideo"));
        QVERIFY(video);
        // The playing state alone would not prove a picture, so frames must also have reached the
        // item.
        QTRY_VERIFY_WITH_TIMEOUT(trailer()->isPlaying() && video->framesDrawn() > 5, kPlayTimeoutMs);
        QVERIFY(!item("trailerLoading"));
        QVERIFY(!item("trailerError"));
        // Shows that the thread count does see a running player, which gives the check for zero at
        // the end its meaning.
        QVERIFY(playerThreads() > 0);
        const QImage frame = m_window->grabWindow();
        QVERIFY(!isMostlyBlack(frame));
        QVERIFY(frame.save(screenshotDir() + QStringLiteral("/trailer.png")));
        m_window->resize(800, 500);
        QTRY_COMPARE(m_window->contentItem()->width(), 800.0);
        // Drawing must go on after the resize: if 40 frames were drawn by now, the wait ends at
        // 44.
        const int drawn = video->framesDrawn();
        QTRY_VERIFY_WITH_TIMEOUT(video->framesDrawn() > drawn + 3, kPlayTimeoutMs);
        QVERIFY(save(m_window, QStringLiteral("trailer_small.png")));
        m_window->resize(1600, 900);
        QTRY_COMPARE(m_window->contentItem()->width(), 1600.0);

        // Space pauses; Escape closes the screen and its engine.
        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_VERIFY(!trailer()->isPlaying());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!item("/trailer"));
        // The player's threads may end a little after the screen has gone, so they get up to 10
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(playerThreads(), 0, 10000);
    }

    void trailerErrors_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("text");
        QTest::newRow("no address") << ""
                                    << "Invalid Trailer URL";
        QTest::newRow("unknown video") << "https://www.youtube.com/watch?v=Qzxv0000000"
                                       << "Failed to load trailer natively.\n";
    }
    void trailerErrors() {
        QFETCH(QString, argument);
        QFETCH(QString, text);
        QVERIFY(openTrailer(argument));
        QTRY_VERIFY_WITH_TIMEOUT(item("trailerError"), kPlayTimeoutMs);
        const QString shown = item("trailerErrorText")->property("text").toString();
        // A row whose text ends in a newline gives only the beginning, and some further detail
        // must follow it. Any other row must match the whole message.
        QVERIFY2(text.endsWith('\n') ? shown.startsWith(text) && shown.size() > text.size() : shown == text,
                 qPrintable(shown));
        if (QTest::currentDataTag() == QStringLiteral("unknown video"))
            QVERIFY(save(m_window, QStringLiteral("trailer_error.png")));
        QVERIFY(click(m_window, item("trailerGoBack")));
        QTRY_VERIFY(!item("/trailer"));
        // Checked without waiting: after a failed trailer no player thread may remain once the
        // screen has gone.
        QCOMPARE(playerThreads(), 0);
    }

    void closingWhileResolvingLeavesNothing() {
        // The 20 second delay keeps the resolver busy, so that the close button is pressed while
        // it is still running.
        QVERIFY(m_provider->addFault(QStringLiteral("scope=watch&kind=delay&ms=20000")));
        const auto record = TaskWait::waitFor(
            m_session.root()->metadata().getMovieInfo(
                std::nullopt, knownTitle(QStringLiteral("get_vod_streams"), true), std::nullopt),
            30000);
        QVERIFY(record && record->trailerUrl);
        QVERIFY(openTrailer(*record->trailerUrl));
        // Exactly one resolver must be seen running first; otherwise the zero after closing would
        // prove nothing.
        QTRY_COMPARE_WITH_TIMEOUT(resolverProcesses(), 1, 10000);
        QVERIFY(trailer()->isResolving());
        QVERIFY(click(m_window, item("trailerClose")));
        QTRY_VERIFY(!item("/trailer"));
        // No waiting here: the child process must be gone by the time the screen is, while the
        // player's threads are given time below.
        QCOMPARE(resolverProcesses(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(playerThreads(), 0, 10000);
        QVERIFY(m_provider->resetFaults());
    }
};

QTEST_MAIN(MetadataWindowTest)
#include "metadata_window_test.moc"
