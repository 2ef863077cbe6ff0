// The account state against the demo provider, real preferences (passwords in the keyring) and a
// real cache: the card's rows with and without stored information, the logout that keeps only the
// favorites, and the catalogue holders brought back to their start with late answers dropped.
#include "data/local/favorites_db.h"
#include "data/local/saved_accounts.h"
#include "presentation/account/account_provider.h"
#include "presentation/live/live_provider.h"
#include "presentation/movies/movies_provider.h"
#include "presentation/settings/settings_provider.h"
#include "provider_test.h"
#include "repository_fixture.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

QStringList values(const AccountProvider &account) {
    QStringList out;
    for (const QVariant &row : account.rows())
        out << row.toMap().value("value").toString();
    return out;
}

} // namespace

class AccountProviderTest : public ProviderTest {
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(startProvider(), QString()); }

    void init() { QVERIFY(m_provider->resetFaults()); }

    void rows() {
        RepositoryFixture f(m_provider->url());
        AccountProvider account(f.prefs, {});
        QCOMPARE(values(account), QStringList({"--", "--", "--", "No", "--", "--", "--"}));
        QStringList labels;
        for (const QVariant &row : account.rows())
            labels << row.toMap().value("label").toString();
        QCOMPARE(labels, QStringList({"UserName", "Account Status", "Expire Date", "Is Trial",
                                      "Active Connections", "Created At", "Max Connections"}));

        QSignalSpy changed(&account, &AccountProvider::changed);
        f.prefs.accounts().saveUserInfoMap(QJsonObject{{"username", "demo"},
                                                       {"password", "secret-word"},
                                                       {"status", "Active"},
                                                       {"exp_date", "soon"},
                                                       {"is_trial", "1"},
                                                       {"active_cons", "2"},
                                                       {"created_at", "1704067200"},
                                                       {"max_connections", "3"}});
        QVERIFY(changed.count() > 0);
        const QStringList shown = values(account);
        QCOMPARE(shown.mid(0, 5), QStringList({"demo", "Active", "soon", "Yes", "2"}));
        QVERIFY(shown.at(5) == u"01/01/2024" || shown.at(5) == u"31/12/2023"); // the local zone's day
        QCOMPARE(shown.at(6), QStringLiteral("3"));
        QVERIFY(!shown.join(' ').contains(QStringLiteral("secret-word")));
    }

    // The account's data goes (credentials, playlists, its information, the catalogue); the
    // favorites and the device's settings stay, the parental PIN first; the holders start again.
    void logoutKeepsFavoritesAndTheDevicesSettings() {
        RepositoryFixture f(m_provider->url());
        FavoritesDb favorites(f.dir.filePath(QStringLiteral("favorites.json")));
        favorites.init();
        favorites.addFavorite(QStringLiteral("live"), 1, QStringLiteral("News"), std::nullopt);
        SettingsProvider settings(f.prefs.appSettings());
        settings.setLanguage(QStringLiteral("ar"));
        settings.setParentalPIN(QStringLiteral("00ff"));
        wait(
            f.prefs.accounts().savePlaylists({Playlist{m_provider->url(), "demo", QString("demo"), "Home"}}));
        wait(f.repo.refreshAllData());
        QVERIFY(wait(f.cache.getVodItemCount()) > 0);

        MoviesProvider movies(f.repo);
        wait(movies.selectAllAsync());
        QVERIFY(!movies.items().isEmpty());
        // What the root hands over: the holders reset, then the cache emptied.
        const auto forget = [&]() -> QCoro::Task<> {
            movies.reset();
            return f.cache.clearAll();
        };
        AccountProvider account(f.prefs, forget);
        QSignalSpy done(&account, &AccountProvider::loggedOut);
        wait(account.logout());
        QCOMPARE(done.count(), 1);

        QVERIFY(!f.prefs.accounts().hasCredentials());
        QVERIFY(f.prefs.accounts().playlists().isEmpty());
        QVERIFY(!account.userInfo());
        QCOMPARE(settings.language(), QStringLiteral("ar"));
        QCOMPARE(settings.parentalPIN(), QStringLiteral("00ff"));
        QCOMPARE(wait(f.cache.getVodItemCount()), 0);
        QVERIFY(movies.items().isEmpty());
        QVERIFY(!movies.categoriesLoaded());
        QVERIFY(favorites.isFavorite(QStringLiteral("live"), 1));
    }

    // An answer asked for before the reset finds the holder at its start and is dropped.
    void resetDropsLateAnswers() {
        RepositoryFixture f(m_provider->url());
        LiveProvider live(f.repo);
        MoviesProvider movies(f.repo);
        QVERIFY(m_provider->addFault(QStringLiteral("scope=player_api&kind=delay&ms=800&times=2")));
        auto liveLoad = live.loadCategoriesAsync();
        auto movieLoad = movies.loadCategoriesAsync();
        live.reset();
        movies.reset();
        // The loads end with their holders' lives: nothing of theirs runs after the reset.
        QVERIFY_THROWS_EXCEPTION(OwnerGone, wait(std::move(liveLoad)));
        QVERIFY_THROWS_EXCEPTION(OwnerGone, wait(std::move(movieLoad)));
        QVERIFY(!live.categoriesLoaded());
        QCOMPARE(live.categories().size(), 0);
        QVERIFY(!live.isLoading());
        QVERIFY(movies.items().isEmpty());
        QVERIFY(!movies.isLoading());
        QVERIFY(m_provider->resetFaults());
        QVERIFY(!movies.categoriesLoaded());
        QCOMPARE(movies.categories().size(), 0);
        wait(movies.loadCategoriesAsync()); // and it works again
        QVERIFY(!movies.items().isEmpty());
    }
};

QTEST_GUILESS_MAIN(AccountProviderTest)
#include "account_provider_test.moc"
