// The favorites screen in the real program's window against the demo provider: the three tabs
// with their counts, a channel played and a series opened from their rows, a movie asked for as
// mp4 when the cache does not know it, removal by the heart and by the keyboard down to the empty
// tab; then a channel, a movie and a series added from their own screens, the channel played from
// here and the movie (under its own container) removed. Screenshots go to build/screenshots/.
#include "data/local/favorites_db.h"
#include "data/repository/iptv_repository.h"
#include "player/video_item.h"
#include "presentation/favorites/favorites_controller.h"
#include "presentation/live/live_provider.h"
#include "presentation/player/player_controller.h"
#include "window_support.h"
#include "window_test.h"

#include <memory>

using namespace WindowSupport;

class FavoritesWindowTest : public WindowTest {
    Q_OBJECT

    FavoritesController *controller() {
        QQuickItem *screen = item(QStringLiteral("/favorites"));
        return screen ? screen->findChild<FavoritesController *>() : nullptr;
    }
    QString text(const QString &name) {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    QStringList labels() { return controller() ? controller()->tabLabels() : QStringList(); }
    // Opens a screen and waits until it takes input (its entry transition is over).
    bool show(const QString &path, const QVariant &argument = {}) {
        return m_router->navigate(AppRouter::Operation::Go, path, argument) >= 0 &&
               QTest::qWaitFor([&] { return screenOf(path) != nullptr; }, 10000);
    }

private slots:
    void initTestCase() {
        QCOMPARE(startProvider(), QString());
        QCOMPARE(startWindow(QSize(1600, 900)), QString());
    }

    void cleanupTestCase() { stopWindow(); }

    void tabsRowsAndRemoval() {
        QVERIFY(m_router->navigate(AppRouter::Operation::Go, QStringLiteral("/favorites")) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/favorites")), 10000);
        QCOMPARE(labels(), QStringList({"Live (0)", "Movies (0)", "Series (0)"}));
        QCOMPARE(text(QStringLiteral("favoritesEmptyText")), QStringLiteral("No favorite channels yet"));

        FavoritesDb &store = m_session.root()->favorites();
        store.addFavorite(QStringLiteral("live"), 1, QStringLiteral("EN | News 1"), std::nullopt);
        store.addFavorite(QStringLiteral("live"), 2, QStringLiteral("EN | Sports 2"),
                          m_provider->url() + QStringLiteral("/t/p/w300/lv2.png"));
        store.addFavorite(QStringLiteral("movie"), 999151, QStringLiteral("A Movie"), std::nullopt);
        store.addFavorite(QStringLiteral("series"), 1, QStringLiteral("A Show"), std::nullopt);
        QTRY_COMPARE(labels(), QStringList({"Live (2)", "Movies (1)", "Series (1)"}));
        QTRY_VERIFY(item(QStringLiteral("favorite_1")));
        QTRY_VERIFY(findItem(item(QStringLiteral("favorite_1")), QStringLiteral("favoritePicture")));
        QVERIFY(save(m_window, QStringLiteral("favorites_rows.png")));

        // A channel plays, and back returns here.
        QVERIFY(click(m_window, item(QStringLiteral("favorite_0"))));
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/player")), 10000);
        auto *player = item(QStringLiteral("/player"))->findChild<PlayerController *>();
        QVERIFY(player);
        QVERIFY(m_router->back());
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/favorites")), 10000);
        QVERIFY(controller()->open(0).value("argument").toMap().value("live").toBool()); // no end

        // The keyboard: Right to the movies; the movie is asked for as mp4.
        QTRY_VERIFY(item(QStringLiteral("favoritesList"))->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Right);
        QTRY_COMPARE(controller()->tab(), 1);
        const QVariantMap movie = controller()->open(0);
        QVERIFY(
            movie.value("argument").toMap().value("url").toString().endsWith(QStringLiteral("/999151.mp4")));
        QCOMPARE(movie.value("argument").toMap().value("backRoute").toString(), QStringLiteral("/favorites"));
        QVERIFY(!movie.value("argument").toMap().contains("live"));
        QCOMPARE(movie.value("name").toString(), QStringLiteral("A Movie")); // what the parental gate checks

        // The series opens its detail.
        QTest::keyClick(m_window, Qt::Key_Right);
        QTRY_COMPARE(controller()->tab(), 2);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/series_detail")), 10000);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/favorites")), 10000);

        // Removal: the heart, then the Delete key; the last one leaves the tab's empty text.
        controller()->setTab(1);
        QTRY_VERIFY(item(QStringLiteral("favorite_0")));
        QVERIFY(
            click(m_window, findItem(item(QStringLiteral("favorite_0")), QStringLiteral("favoriteRemove"))));
        QTRY_COMPARE(labels(), QStringList({"Live (2)", "Movies (0)", "Series (1)"}));
        QTRY_COMPARE(text(QStringLiteral("favoritesEmptyText")), QStringLiteral("No favorite movies yet"));
        QVERIFY(!store.isFavorite(QStringLiteral("movie"), 999151));
        QVERIFY(save(m_window, QStringLiteral("favorites_empty.png")));
        QTest::keyClick(m_window, Qt::Key_Left);
        QTRY_COMPARE(controller()->tab(), 0);
        QTest::keyClick(m_window, Qt::Key_Delete);
        QTRY_COMPARE(labels(), QStringList({"Live (1)", "Movies (0)", "Series (1)"}));

        m_window->resize(800, 500);
        QTRY_COMPARE(m_window->contentItem()->width(), 800.0);
        QVERIFY(save(m_window, QStringLiteral("favorites_small.png")));
        m_window->resize(1600, 900);
    }

    void addedFromTheirScreens() {
        FavoritesDb &store = m_session.root()->favorites();
        for (const QString &kind : FavoritesController::kKinds) {
            for (const QVariant &entry : store.getFavorites(kind))
                store.removeFavorite(kind, entry.toMap().value("stream_id").toLongLong());
        }

        // A channel: chosen on the live screen, then its "Add to Favorite".
        auto *live = m_session.root()->holder<LiveProvider>();
        QVERIFY(show(QStringLiteral("/live")));
        QTRY_VERIFY_WITH_TIMEOUT(live->categoriesLoaded() && live->channels()->rowCount() > 0, 30000);
        QTRY_VERIFY(item(QStringLiteral("channel_1")));
        QVERIFY(click(m_window, item(QStringLiteral("channel_1"))));
        QTRY_COMPARE(live->selectedChannelModel().value_or(LiveChannelModel{}).streamId, 1);
        QTRY_VERIFY(item(QStringLiteral("favoriteButton")));
        QVERIFY(click(m_window, item(QStringLiteral("favoriteButton"))));
        QTRY_VERIFY(store.isFavorite(QStringLiteral("live"), 1));

        // A movie in another container than mp4, from its detail screen's heart.
        IptvRepository &repository = m_session.root()->repository();
        TaskWait::waitFor(repository.ensureVodStreamsCached(), 60000); // as after the movies screen
        std::optional<VodItemModel> movie;
        for (qint64 id = 1; id < 200 && !movie; ++id) {
            const auto cached = TaskWait::waitFor(repository.findCachedVodStream(id), 30000);
            if (cached && cached->containerExtension == QStringLiteral("mkv"))
                movie = cached;
        }
        QVERIFY(movie);
        QVERIFY(show(QStringLiteral("/movie_detail"), movie->toJson().toVariantMap()));
        QTRY_VERIFY(item(QStringLiteral("detailFavorite")));
        QVERIFY(click(m_window, item(QStringLiteral("detailFavorite"))));
        QTRY_VERIFY(store.isFavorite(QStringLiteral("movie"), movie->streamId));

        // A series, from its detail screen's heart.
        QVERIFY(show(QStringLiteral("/series_detail"),
                     QVariantMap{{"id", "1"}, {"name", "Series One"}, {"cover", ""}}));
        QTRY_VERIFY(item(QStringLiteral("seriesFavorite")));
        QVERIFY(click(m_window, item(QStringLiteral("seriesFavorite"))));
        QTRY_VERIFY(store.isFavorite(QStringLiteral("series"), 1));

        QVERIFY(show(QStringLiteral("/favorites")));
        QCOMPARE(labels(), QStringList({"Live (1)", "Movies (1)", "Series (1)"}));
        QTRY_VERIFY(item(QStringLiteral("favorite_0")));
        QVERIFY(save(m_window, QStringLiteral("favorites.png")));

        // The channel plays from here.
        QVERIFY(click(m_window, item(QStringLiteral("favorite_0"))));
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/player")), 10000);
        auto *video = qobject_cast<VideoItem *>(item(QStringLiteral("videoItem")));
        QVERIFY(video);
        QTRY_VERIFY_WITH_TIMEOUT(video->framesDrawn() > 3, 30000);
        QVERIFY(m_router->back());
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/favorites")), 10000);

        // The movie is asked for under its own container, then removed.
        controller()->setTab(1);
        QTRY_VERIFY(controller()
                        ->open(0)
                        .value("argument")
                        .toMap()
                        .value("url")
                        .toString()
                        .endsWith(QStringLiteral("/%1.mkv").arg(movie->streamId)));
        QTRY_VERIFY(item(QStringLiteral("favorite_0")));
        QVERIFY(
            click(m_window, findItem(item(QStringLiteral("favorite_0")), QStringLiteral("favoriteRemove"))));
        QTRY_COMPARE(labels(), QStringList({"Live (1)", "Movies (0)", "Series (1)"}));
        QVERIFY(!store.isFavorite(QStringLiteral("movie"), movie->streamId));
    }
};

QTEST_MAIN(FavoritesWindowTest)
#include "favorites_window_test.moc"
