// The favorites screen in the real program's window against the demo provider: the three tabs
// with their counts, a channel played and a series opened from their rows, a movie asked for as
// mp4, removal by the heart and by the keyboard down to the empty tab. Screenshots go to
// build/screenshots/.
#include "app_session.h"
#include "data/local/favorites_db.h"
#include "presentation/favorites/favorites_controller.h"
#include "presentation/player/player_controller.h"
#include "window_support.h"

#include <memory>

using namespace WindowSupport;

class FavoritesWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoProvider> m_provider;
    AppSession m_session;
    QQuickWindow *m_window = nullptr;
    AppRouter *m_router = nullptr;

    QQuickItem *item(const QString &name) { return findItem(m_window->contentItem(), name); }
    QQuickItem *screenOf(const QString &path) {
        QQuickItem *screen = item(path);
        return screen && screen->opacity() == 1.0 ? screen : nullptr;
    }
    FavoritesController *controller() {
        QQuickItem *screen = item(QStringLiteral("/favorites"));
        return screen ? screen->findChild<FavoritesController *>() : nullptr;
    }
    QString text(const QString &name) {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    QStringList labels() { return controller() ? controller()->tabLabels() : QStringList(); }

private slots:
    void initTestCase() {
        m_provider = std::make_unique<DemoProvider>();
        QVERIFY2(m_provider->isRunning(), qPrintable(m_provider->errorString()));
        QCOMPARE(m_session.start(*m_provider, QSize(1600, 900)), QString());
        m_window = m_session.window();
        m_router = m_session.router();
    }

    void cleanupTestCase() {
        m_session.stop();
        m_provider.reset();
    }

    void tabsRowsAndRemoval() {
        QVERIFY(m_router->navigate(AppRouter::Operation::Go, QStringLiteral("/favorites")) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/favorites")), 10000);
        QCOMPARE(labels(), QStringList({"Live (0)", "Movies (0)", "Series (0)"}));
        QCOMPARE(text(QStringLiteral("favoritesEmptyText")), QStringLiteral("No favorite channels yet"));

        FavoritesDb &store = m_session.root()->favorites();
        store.addFavorite(QStringLiteral("live"), 1, QStringLiteral("EN | News 1"), std::nullopt);
        store.addFavorite(QStringLiteral("live"), 2, QStringLiteral("EN | Sports 2"),
                          m_provider->url() + QStringLiteral("/t/p/w300/lv2.png"));
        store.addFavorite(QStringLiteral("movie"), 151, QStringLiteral("A Movie"), std::nullopt);
        store.addFavorite(QStringLiteral("series"), 1, QStringLiteral("A Show"), std::nullopt);
        QTRY_COMPARE(labels(), QStringList({"Live (2)", "Movies (1)", "Series (1)"}));
        QTRY_VERIFY(item(QStringLiteral("favorite_1")));
        QTRY_VERIFY(findItem(item(QStringLiteral("favorite_1")), QStringLiteral("favoritePicture")));
        QVERIFY(save(m_window, QStringLiteral("favorites.png")));

        // A channel plays, and back returns here.
        QVERIFY(click(m_window, item(QStringLiteral("favorite_0"))));
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/player")), 10000);
        auto *player = item(QStringLiteral("/player"))->findChild<PlayerController *>();
        QVERIFY(player);
        QVERIFY(m_router->back());
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/favorites")), 10000);

        // The keyboard: Right to the movies; the movie is asked for as mp4.
        QTRY_VERIFY(item(QStringLiteral("favoritesList"))->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Right);
        QTRY_COMPARE(controller()->tab(), 1);
        const QVariantMap movie = controller()->open(0);
        QVERIFY(movie.value("argument").toMap().value("url").toString().endsWith(QStringLiteral("/151.mp4")));
        QCOMPARE(movie.value("argument").toMap().value("backRoute").toString(), QStringLiteral("/favorites"));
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
        QVERIFY(!store.isFavorite(QStringLiteral("movie"), 151));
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
};

QTEST_MAIN(FavoritesWindowTest)
#include "favorites_window_test.moc"
