// The add-playlist and playlist-manager rules against the demo provider's account-login service
// and real preferences (passwords in the keyring): what is sent and stored, the refusals, the rows
// of the manager, rename, delete and the switch that makes the catalogue start afresh.
#include "presentation/account/account_check.h"
#include "presentation/settings/playlists_controller.h"
#include "provider_test.h"
#include "repository_fixture.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

// The provider is started once and shared, while each test builds its own preferences, cache and
// controller. A playlist saved by one row is therefore gone in the next.
class PlaylistsControllerTest : public ProviderTest {
    Q_OBJECT

    QStringList titles(const PlaylistsController &c) {
        // Flattens each row to "title|subtitle", with "|active" added for the account in use, so
        // one comparison covers texts, order and mark.
        QStringList out;
        for (const PlaylistRow &row : c.rows())
            out << row.title + u'|' + row.subtitle + (row.active ? QStringLiteral("|active") : QString());
        return out;
    }

private slots:
    // startProvider() gives back an error text, empty on success. Comparing it with an empty
    // string prints the reason when the start fails.
    void initTestCase() { QCOMPARE(startProvider(), QString()); }
    void init() { QVERIFY(m_provider->resetFaults()); }

    // Both roads of the sign-in form: the account-login service, or a server address ("server").
    void add_data() {
        // "server" picks the road, "sent" says whether a request may leave at all, and "failure"
        // holds the expected text, with "*" for any text that is not empty.
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("failure"); // "" for added
        QTest::newRow("the demo account") << false << "  demo "
                                          << "demo" << true << "";
        // Blank fields are stopped before the network: no request, and neither the added nor the
        // failed signal.
        QTest::newRow("blank user name") << false << "   "
                                         << "demo" << false << "";
        QTest::newRow("blank password") << false << "demo"
                                        << " " << false << "";
        QTest::newRow("refused, the service's message") << false << "banned"
                                                        << "demo" << true << "*";
        QTest::newRow("at a server") << true << "demo"
                                     << "demo" << true << "";
        QTest::newRow("at a server, a wrong password")
            << true << "demo"
            << "wrong" << true << QString(AccountCheck::kInvalidCredentials);
        QTest::newRow("at a server, an expired account")
            << true << "expired"
            << "demo" << true << QString(AccountCheck::kSubscriptionExpired);
    }

    void add() {
        QFETCH(bool, server);
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, sent);
        QFETCH(QString, failure);
        // The fixture is already signed in as demo at this provider, which is why the playlist
        // added below shows up as active.
        RepositoryFixture f(m_provider->url());
        PlaylistsController c({&f.prefs.accounts(), &f.api, m_provider->url(), {}});
        QSignalSpy added(&c, &PlaylistsController::added);
        QSignalSpy failed(&c, &PlaylistsController::failed);
        // Reset again once the fixture and controller exist, so that the request count below
        // covers add() alone.
        QVERIFY(m_provider->resetFaults());
        // An empty server address selects the account-login service. The blanks around "Home" must
        // be gone from the stored nickname.
        wait(c.add(QStringLiteral(" Home "), server ? m_provider->url() : QString(), username, password));
        // Each road has its own counter: "sign_in" for a typed server, "auth" for the service.
        // Exactly one request is expected, so a silent retry would fail here too.
        QCOMPARE(m_provider->requests().value(server ? "sign_in" : "auth").toInt(), sent ? 1 : 0);
        QVERIFY(!c.isSaving());
        if (!sent) {
            QCOMPARE(added.count() + failed.count(), 0);
            return;
        }
        if (failure.isEmpty()) {
            QCOMPARE(added.count(), 1);
            const QList<Playlist> saved = f.prefs.accounts().playlists();
            QCOMPARE(saved.size(), 1);
            QCOMPARE(saved.first().nickname, QStringLiteral("Home"));
            QCOMPARE(saved.first().username, QStringLiteral("demo"));
            // On the service road no server was typed, yet the saved playlist must have one.
            QVERIFY(!saved.first().server.isEmpty());
            QCOMPARE(titles(c), QStringList{"Home|demo|active"}); // the account signed in already
        } else {
            QCOMPARE(failed.count(), 1);
            if (failure == u"*")
                QVERIFY(!failed.first().first().toString().isEmpty());
            else
                QCOMPARE(failed.first().first().toString(), failure);
            // A refused account leaves nothing behind in the stored list.
            QVERIFY(f.prefs.accounts().playlists().isEmpty());
        }
    }

    // A closed port: the service is a connection error; a server of one's own is named.
    void unreachable() {
        // Listening lets the system pick a free port, and closing leaves it with nobody behind it.
        // The port is read before close(), since a closed server reports 0.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString url = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        RepositoryFixture f(m_provider->url());
        PlaylistsController c({&f.prefs.accounts(), &f.api, url, {}});
        QSignalSpy failed(&c, &PlaylistsController::failed);
        wait(c.add(QString(), QString(), QStringLiteral("demo"), QStringLiteral("demo")));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), AccountCheck::kConnectionError);
        wait(c.add(QString(), url.mid(7), QStringLiteral("demo"), QStringLiteral("demo")));
        QCOMPARE(failed.count(), 2);
        QCOMPARE(failed.last().first().toString(), AccountCheck::kServerDidNotAnswer);
        QCOMPARE(failed.last().last().toString(), url.mid(7)); // "127.0.0.1:port", the scheme added
    }

    // Rows by nickname, user name or "Account"; rename, delete, and the switch.
    void manager() {
        RepositoryFixture f(m_provider->url()); // signed in as demo at the provider
        const QString server = m_provider->url();
        // One playlist for each way to find a title: a nickname, only a user name, and neither.
        wait(f.prefs.accounts().savePlaylists({Playlist{server, "demo", QString("demo"), "Home"},
                                               Playlist{server, "second", QString("demo"), ""},
                                               Playlist{server, "", QString("x"), ""}}));
        // Counts the calls of the callback that empties the cache, which a switch has to make
        // exactly once.
        int forgets = 0;
        PlaylistsController c({&f.prefs.accounts(), &f.api, server, [&]() -> QCoro::Task<> {
                                   ++forgets;
                                   return f.cache.clearAll();
                               }});
        // With a nickname the user name moves to the subtitle; without one the subtitle is the
        // fixed "IPTV Account".
        QCOMPARE(titles(c), QStringList({"Home|demo|active", "second|IPTV Account", "Account|IPTV Account"}));

        // A nickname of blanks is stored as empty, so the title falls back to the user name.
        c.rename(0, QStringLiteral("  "));
        QCOMPARE(titles(c).first(), QStringLiteral("demo|IPTV Account|active"));
        QCOMPARE(f.prefs.accounts().playlists().first().nickname, QString());

        // The active row cannot be switched to; another can.
        QSignalSpy switched(&c, &PlaylistsController::switched);
        wait(c.switchTo(0));
        QCOMPARE(switched.count(), 0);
        wait(c.switchTo(1));
        QCOMPARE(switched.count(), 1);
        // One call after two attempts: the refused switch to the active row did not clear the
        // cache.
        QCOMPARE(forgets, 1);
        QCOMPARE(f.prefs.accounts().username(), std::optional<QString>("second"));
        // The rows are read again, and the mark is now on the account the switch signed in.
        c.reload();
        QCOMPARE(titles(c).at(1), QStringLiteral("second|IPTV Account|active"));

        // Deleting the active one leaves the credentials; no row is active.
        c.remove(1);
        QCOMPARE(titles(c), QStringList({"demo|IPTV Account", "Account|IPTV Account"}));
        // Removing a playlist takes it off the list only. The account stays signed in, although no
        // row stands for it any more.
        QCOMPARE(f.prefs.accounts().username(), std::optional<QString>("second"));
        QCOMPARE(f.prefs.accounts().playlists().size(), 2);
    }
};

QTEST_GUILESS_MAIN(PlaylistsControllerTest)
#include "playlists_controller_test.moc"
