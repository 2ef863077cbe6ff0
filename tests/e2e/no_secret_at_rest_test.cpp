// The real program signed in with an account whose password appears nowhere else: it watches a
// live channel and part of a movie, is closed, and then no file it left (preferences, history,
// positions, the catalogue cache, favorites, pictures) and no line it logged may hold the password,
// plainly, percent-encoded or in base64 at any alignment (a position key was once the base64 of an
// address holding it).

#include "app_session.h"
#include "demo_movies.h"
#include "demo_provider.h"
#include "player/video_item.h"
#include "presentation/live/live_player_controller.h"
#include "presentation/live/live_provider.h"
#include "presentation/player/player_controller.h"
#include "presentation/settings/playlists_controller.h"
#include "window_support.h"

#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QQuickItem>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <algorithm>

using namespace WindowSupport;

namespace {

const QString kUser = QStringLiteral("careful");
const QString kPassword = QStringLiteral("Zq7vaultKx9");

QMutex logMutex;
QByteArray logged;
QtMessageHandler previousHandler = nullptr;

void keepLine(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    {
        QMutexLocker lock(&logMutex);
        logged += message.toUtf8() + '\n';
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

// Every form in which the password could be written: as it is, percent-encoded, and the part of
// its base64 (both alphabets) that does not depend on the bytes around it, at each of the three
// alignments it can start at.
QList<QByteArray> forms(const QString &password) {
    const QByteArray bytes = password.toUtf8();
    QList<QByteArray> out{bytes, QUrl::toPercentEncoding(password)};
    for (int shift = 0; shift < 3; ++shift) {
        const QByteArray encoded = (QByteArray(shift, 'x') + bytes).toBase64(QByteArray::OmitTrailingEquals);
        const int from = shift == 0 ? 0 : (shift * 4 + 2) / 3;         // characters touched by the filler
        const int length = (shift + int(bytes.size())) / 3 * 4 - from; // whole groups only
        const QByteArray middle = encoded.mid(from, length);
        out << middle << QByteArray(middle).replace('+', '-').replace('/', '_');
    }
    return out;
}

QStringList filesHolding(const QString &folder, const QList<QByteArray> &needles) {
    QStringList hits;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        for (const QByteArray &needle : needles) {
            if (content.contains(needle))
                hits << file.fileName() + QStringLiteral(" holds ") + QString::fromUtf8(needle);
        }
    }
    return hits;
}

} // namespace

class NoSecretAtRestTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoProvider> m_provider;
    AppSession m_session;

    QQuickItem *item(const QString &name) { return findItem(m_session.window()->contentItem(), name); }

private slots:
    void initTestCase() {
        previousHandler = qInstallMessageHandler(keepLine);
        m_provider = std::make_unique<DemoProvider>();
        QVERIFY2(m_provider->isRunning(), qPrintable(m_provider->errorString()));
    }

    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    void formRoadsLeaveNoPassword_data() {
        QTest::addColumn<bool>("withServer");
        QTest::addColumn<bool>("asPlaylist");
        QTest::newRow("through the account service") << false << false;
        QTest::newRow("with a server address") << true << false;
        QTest::newRow("added as a playlist") << false << true;
    }
    // Signed in through the form as a user does, on each road, or the account added as a second
    // playlist: whatever the services answer is kept without the password.
    void formRoadsLeaveNoPassword() {
        QFETCH(bool, withServer);
        QFETCH(bool, asPlaylist);
        AppSession session;
        QCOMPARE(session.startAtLogin(*m_provider, QSize(1280, 720)), QString());
        QQuickWindow *window = session.window();
        QTRY_VERIFY(findItem(window->contentItem(), QStringLiteral("usernameField")));
        QTRY_VERIFY(findItem(window->contentItem(), QStringLiteral("usernameField"))->hasActiveFocus());
        typeText(window, asPlaylist ? QStringLiteral("demo") : kUser);
        QTest::keyClick(window, Qt::Key_Tab);
        typeText(window, asPlaylist ? QStringLiteral("demo") : kPassword);
        QTest::keyClick(window, Qt::Key_Tab);
        if (withServer)
            typeText(window, m_provider->url());
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(session.router()->currentPath(), QStringLiteral("/home"), 30000);
        if (asPlaylist) {
            PlaylistsController playlists(
                {&session.root()->preferences().accounts(), &session.root()->api(), m_provider->url(), {}});
            QSignalSpy added(&playlists, &PlaylistsController::added);
            TaskWait::waitFor(playlists.add(QStringLiteral("Careful"), QString(), kUser, kPassword), 30000);
            QCOMPARE(added.size(), 1);
        }
        session.stop();

        const QSettings prefs(AppPaths::settingsFile(), QSettings::IniFormat);
        QVERIFY2(prefs.contains(QStringLiteral("user_info_json")), qPrintable(prefs.allKeys().join(u' ')));
        QStringList hits = filesHolding(session.folder(), forms(kPassword));
        QMutexLocker lock(&logMutex);
        for (const QByteArray &needle : forms(kPassword)) {
            if (logged.contains(needle))
                hits << QStringLiteral("the log holds ") + QString::fromUtf8(needle);
        }
        QVERIFY2(hits.isEmpty(), qPrintable(hits.join(u'\n')));
    }

    void watchedThenClosedLeavesNoPassword() {
        const QList<QByteArray> needles = forms(kPassword);
        QVERIFY(needles.size() == 8 && !needles.contains(QByteArray()));
        QCOMPARE(m_session.start(*m_provider, QSize(1280, 720), kUser, kPassword), QString());
        AppRouter *router = m_session.router();

        // A live channel, played in the live screen.
        QVERIFY(router->navigate(AppRouter::Operation::Push, QStringLiteral("/live")) >= 0);
        auto *live = m_session.root()->holder<LiveProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(live->categoriesLoaded() && live->channels()->rowCount() > 0, 30000);
        QTRY_VERIFY(item(QStringLiteral("/live")) && item(QStringLiteral("/live"))->opacity() == 1.0);
        const LiveChannelModel first = live->channelList().first();
        QTRY_VERIFY(item(QStringLiteral("channel_%1").arg(first.streamId)));
        QVERIFY(click(m_session.window(), item(QStringLiteral("channel_%1").arg(first.streamId))));
        QQuickItem *screen = item(QStringLiteral("/live"));
        QVERIFY(screen);
        auto *livePlayer = screen->property("player").value<LivePlayerController *>();
        QVERIFY(livePlayer);
        QTRY_VERIFY_WITH_TIMEOUT(livePlayer->session()->isPlaying(), 30000);
        router->pop();

        // A movie in the player screen, left once it has played past the first seconds, so that
        // its position is kept.
        DemoMovies movies = DemoMovies::find(*m_provider);
        QVERIFY(movies.isComplete());
        const QString movie =
            QString(movies.mp4)
                .replace(QStringLiteral("/movie/demo/demo/"), "/movie/" + kUser + '/' + kPassword + '/');
        const QVariantMap arguments{{"url", movie}, {"title", "Careful Movie"}, {"backRoute", "/home"}};
        QVERIFY(router->navigate(AppRouter::Operation::Push, QStringLiteral("/player"), arguments) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("/player")), 10000);
        auto *player = item(QStringLiteral("/player"))->findChild<PlayerController *>();
        QVERIFY(player);
        QTRY_VERIFY_WITH_TIMEOUT(player->isPlaying() && player->position() > 0.5, 30000);
        player->seekForward(); // +10 s, past the first 10 s that are not kept
        QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 11, 30000);
        player->saveCurrentPosition();
        router->pop();
        QTRY_VERIFY(!item(QStringLiteral("/player")));

        // A failed request, whose error is logged with its address.
        // A channel without a guide id: the imported guide cannot answer for it, the server is asked.
        QVERIFY(m_provider->addFault(QStringLiteral("scope=get_short_epg&kind=status&status=500")));
        const QList<LiveChannelModel> channels = live->channelList();
        const auto unguided = std::find_if(channels.begin(), channels.end(), [](const LiveChannelModel &c) {
            return c.epgChannelId.value_or(QString()).isEmpty();
        });
        QVERIFY(unguided != channels.end());
        QSignalSpy guideEnded(live, &LiveProvider::guideLoaded);
        live->selectChannelAt(int(unguided - channels.begin()));
        QTRY_VERIFY_WITH_TIMEOUT(guideEnded.count() > 0, 30000);
        m_session.stop();

        // What the run was to leave behind is there: a kept position, a logged failure.
        const QStringList keys = QSettings(AppPaths::settingsFile(), QSettings::IniFormat).allKeys();
        QVERIFY2(std::any_of(keys.begin(), keys.end(), [](const QString &k) { return k.startsWith("wp@"); }),
                 qPrintable(keys.join(u' ')));

        QStringList hits = filesHolding(m_session.folder(), needles);
        {
            QMutexLocker lock(&logMutex);
            QVERIFY2(logged.contains(" error: "), logged.constData());
            for (const QByteArray &needle : needles) {
                if (logged.contains(needle))
                    hits << QStringLiteral("the log holds ") + QString::fromUtf8(needle);
            }
        }
        QVERIFY2(hits.isEmpty(), qPrintable(hits.join(u'\n')));
    }
};

QTEST_MAIN(NoSecretAtRestTest)
#include "no_secret_at_rest_test.moc"
