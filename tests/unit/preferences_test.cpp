/*
 * Exercises the settings file and the credential vault together, mainly through PreferencesHelper
 * and, where a single vault entry has to be seen on its own, through CredentialStore. A typical
 * test opens a helper on its own settings path, changes something, and then opens a second helper
 * or a bare QSettings on the same path to see what was kept. Passwords are checked from both
 * sides: absent from the file's text, present in the vault. Asynchronous calls that may fail go
 * through run(), which turns the outcome into text, empty for success. The case without a vault
 * needs another environment, so the test starts its own executable again as a child process.
 */
#include "core/errors/errors.h"
#include "data/local/credential_store.h"
#include "data/local/preferences_helper.h"
#include "data/models/user_info.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

// QCoro::waitFor never returns when the task throws: run it inside a coroutine that catches.
QCoro::Task<QString> errorOf(QCoro::Task<> task) {
    try {
        // The parameter is held by value, so the task lives in this coroutine's frame until the
        // await has ended.
        co_await std::move(task);
    } catch (const AppError &e) {
        // The prefix lets a test tell the application's own errors from other exceptions, as
        // initFailsWhenStoreCannotBeCreated does.
        co_return QStringLiteral("AppError: ") + e.message();
    } catch (const std::exception &e) {
        // An exception of neither type would leave this coroutine and bring back the endless wait
        // in run(), so a new exception type used by the tested code needs a handler here.
        co_return QStringLiteral("exception: ") + QString::fromUtf8(e.what());
    }
    // Reached only when the task ended without throwing. Tests compare with an empty QString to
    // ask for success.
    co_return QString();
}

QString run(QCoro::Task<> task) {
    // Blocks the caller, but waitFor() keeps an event loop running meanwhile, so the replies the
    // task waits for can still arrive.
    return QCoro::waitFor(errorOf(std::move(task)));
}

// Sets gone only when the awaited task ends with OwnerGone; a normal end leaves it false. The flag
// is held by reference and must outlive the returned task, so the caller declares the flag first.
QCoro::Task<> endsWithOwnerGone(QCoro::Task<> task, bool &gone) {
    try {
        co_await std::move(task);
    } catch (const OwnerGone &) {
        gone = true;
    }
}

// A file that cannot be opened and an empty one both give an empty array. passwordLivesInVault
// looks for the server name first, which an empty array could not satisfy.
QByteArray fileText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every test uses servers of its own: all tests of a session share one keyring.
QString uniqueServer() {
    // The braces that toString() adds by default have no place in a host name. The .test domain is
    // reserved for testing, so the name belongs to no real server.
    return QStringLiteral("http://") + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".test";
}

Playlist playlist(const QString &server, const QString &user, const QString &password,
                  const QString &nickname) {
    // The values are matched by position, and since all four arguments are strings, a changed
    // order in Playlist would still compile here.
    return Playlist{server, user, password, nickname};
}

} // namespace

// QTest runs the private slots as tests, feeds a slot from the one with the same name plus _data,
// and calls init() before each run. No test relies on what another one left behind, so they can
// also be started one by one.
class PreferencesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Settings path of the running test. init() assigns it; vaultUnreachableChild replaces it with
    // a path inside the folder named by its parent process.
    QString m_file;

    // A helper over the test's settings file, opened.
    std::unique_ptr<PreferencesHelper> open() {
        auto helper = std::make_unique<PreferencesHelper>(m_file);
        // The tests use the helper only after its init() task has finished. A failure stops the
        // whole program through qFatal, because QCOMPARE returns without a value and so cannot be
        // used in a function that returns one.
        const QString error = run(helper->init());
        if (!error.isEmpty())
            qFatal("init failed: %s", qPrintable(error));
        return helper;
    }

    // Asks the vault for one entry; nullopt means there is none. The store gets scratch.ini as its
    // registry and not the test's file, so a password found here did not come from m_file. The
    // read is awaited without errorOf(), so it has to end without an exception.
    std::optional<QString> vaultEntry(const QString &server, const QString &user) {
        QSettings scratch(m_dir.filePath(QStringLiteral("scratch.ini")), QSettings::IniFormat);
        CredentialStore store(scratch);
        return QCoro::waitFor(store.read(server, user));
    }

private slots:
    void init() {
        // Static, so the number keeps growing from test to test and from data row to data row:
        // prefs-1/velomar-tv.ini, then prefs-2/velomar-tv.ini. Without it a test would open the
        // file its predecessor left.
        static int counter = 0;
        m_file = m_dir.filePath(QStringLiteral("prefs-%1/velomar-tv.ini").arg(++counter));
    }

    void freshStoreDefaults() {
        auto prefs = open();
        QCOMPARE(prefs->appSettings().language(), QStringLiteral("en"));
        QCOMPARE(prefs->appSettings().deviceType(), QStringLiteral("desktop"));
        QCOMPARE(prefs->appSettings().timeFormat(), QStringLiteral("24h"));
        QCOMPARE(prefs->appSettings().externalPlayer(), QStringLiteral("default"));
        QVERIFY(prefs->accounts().playlists().isEmpty());
        QVERIFY(!prefs->accounts().hasCredentials());
        // Values that were never set come back as nullopt, which a caller can tell from a stored
        // empty text.
        QVERIFY(!prefs->accounts().serverUrl() && !prefs->accounts().username() &&
                !prefs->accounts().password());
        QVERIFY(!prefs->appSettings().parentalPin());
        QVERIFY(!prefs->appSettings().allLiveCached() && !prefs->appSettings().allVodCached() &&
                !prefs->appSettings().allSeriesCached());
        // 0 stands for "never refreshed" and counts as expired.
        QCOMPARE(prefs->appSettings().lastDataUpdateMs(), qint64(0));
        QVERIFY(prefs->appSettings().isCacheExpired());
        // The test's init() only put the path together, so the folder exists because opening the
        // helper created it.
        QVERIFY(QFileInfo(m_file).dir().exists());
    }

    void plainValuesPersist() {
        {
            // This helper is destroyed at the end of the scope, before the second one opens, and
            // persist() is not called in between: the setters and the helper's end must be enough
            // to keep the values.
            auto prefs = open();
            QSignalSpy changed(&prefs->appSettings(), &AppSettings::changed);
            prefs->appSettings().setLanguage("ar");
            prefs->appSettings().setDeviceType("tv");
            prefs->appSettings().setTimeFormat("12h");
            prefs->appSettings().setExternalPlayer("vlc");
            prefs->appSettings().setParentalPin("ab12");
            prefs->appSettings().setAllLiveCached();
            prefs->appSettings().setAllVodCached();
            prefs->appSettings().setAllSeriesCached();
            prefs->appSettings().setLastDataUpdateMs(1700000000123);
            // One signal per setter: four texts, the PIN, three cache flags and the timestamp make
            // 9. A setter that stayed silent or signalled twice would change the count.
            QCOMPARE(changed.count(), 9);
        }
        auto prefs = open();
        QCOMPARE(prefs->appSettings().language(), QStringLiteral("ar"));
        QCOMPARE(prefs->appSettings().deviceType(), QStringLiteral("tv"));
        QCOMPARE(prefs->appSettings().timeFormat(), QStringLiteral("12h"));
        QCOMPARE(prefs->appSettings().externalPlayer(), QStringLiteral("vlc"));
        QCOMPARE(prefs->appSettings().parentalPin(), std::optional<QString>("ab12"));
        QVERIFY(prefs->appSettings().allLiveCached() && prefs->appSettings().allVodCached() &&
                prefs->appSettings().allSeriesCached());
        QCOMPARE(prefs->appSettings().lastDataUpdateMs(), 1700000000123);
    }

    void passwordLivesInVault() {
        const QString server = uniqueServer();
        {
            auto prefs = open();
            QCOMPARE(run(prefs->accounts().saveCredentials({server, "alice", "s3cret-pw"})), QString());
            // The rest of the test needs a reachable vault. Without one the password is kept in
            // memory only, as vaultUnreachableChild shows, and the reopened helper below would not
            // find it.
            QVERIFY(prefs->accounts().credentials().vaultAvailable());
            QCOMPARE(prefs->accounts().password(), std::optional<QString>("s3cret-pw"));
        }
        // Read as raw bytes after the helper is gone, so the password is searched for under every
        // key and not just the expected one.
        const QByteArray text = fileText(m_file);
        QVERIFY(text.contains(server.toUtf8()));
        QVERIFY(!text.contains("s3cret-pw"));
        auto prefs = open();
        QCOMPARE(prefs->accounts().serverUrl(), std::optional<QString>(server));
        QCOMPARE(prefs->accounts().username(), std::optional<QString>("alice"));
        QCOMPARE(prefs->accounts().password(), std::optional<QString>("s3cret-pw"));
        QVERIFY(prefs->accounts().hasCredentials());
    }

    // Each false row leaves exactly one of the three parts empty, so a check that forgot one part
    // fails in the row named after it.
    void hasCredentials_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("expected");
        QTest::newRow("complete") << uniqueServer() << "u"
                                  << "p" << true;
        QTest::newRow("empty server") << ""
                                      << "u"
                                      << "p" << false;
        QTest::newRow("empty user") << uniqueServer() << ""
                                    << "p" << false;
        QTest::newRow("empty password") << uniqueServer() << "u"
                                        << "" << false;
    }

    void hasCredentials() {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, expected);
        {
            auto prefs = open();
            // Saving incomplete credentials is not an error: the false rows expect an empty error
            // text here as well.
            QCOMPARE(run(prefs->accounts().saveCredentials({server, user, password})), QString());
            QCOMPARE(prefs->accounts().hasCredentials(), expected);
        }
        // Asked again after reopening, since the first answer could come from values held in
        // memory while this one depends on what was stored.
        QCOMPARE(open()->accounts().hasCredentials(), expected);
    }

    // Pairs that a plain concatenation of server and user name would mix up.
    void entriesDoNotCollide() {
        const QString server = uniqueServer();
        QSettings registry(m_file, QSettings::IniFormat);
        CredentialStore store(registry);
        // Joined without a separator, server + "a" + "bc" and server + "ab" + "c" are both server
        // + "abc", so the second write would replace "first" with "second".
        QCOMPARE(run(store.write(server + "a", "bc", "first")), QString());
        QCOMPARE(run(store.write(server + "ab", "c", "second")), QString());
        QCOMPARE(vaultEntry(server + "a", "bc"), std::optional<QString>("first"));
        QCOMPARE(vaultEntry(server + "ab", "c"), std::optional<QString>("second"));
        // The joined form itself, with an empty user name, must not lead to either entry.
        QCOMPARE(vaultEntry(server + "abc", ""), std::nullopt);
        // Also tidies up: the keyring outlives the test, unlike the temporary folder.
        QCOMPARE(run(store.clearAll()), QString());
        QCOMPARE(vaultEntry(server + "a", "bc"), std::nullopt);
    }

    // The app can close while the vault still answers a write: the vault still gets it, and what
    // was waiting on it never runs again against the store's remains (it once did, in the next
    // window's event loop).
    void storeClosedWhileWriting() {
        const QString server = uniqueServer();
        auto registry = std::make_unique<QSettings>(m_file, QSettings::IniFormat);
        auto store = std::make_unique<CredentialStore>(*registry);
        bool gone = false;
        // The write starts at once and runs up to its first suspension, then control comes back
        // here with the answer still pending. The returned task is kept in a local so that it
        // lives until the last check.
        auto watching = endsWithOwnerGone(store->write(server, "u", "p"), gone);
        // The store goes before the registry it was built on. Both are gone before an event loop
        // runs again, which is the state the vault's late answer has to cope with.
        store.reset();
        registry.reset();
        // QTRY_VERIFY handles events while it polls, so the pending write can finish during this
        // wait.
        QTRY_VERIFY(vaultEntry(server, "u") == std::optional<QString>("p"));
        // The waiting coroutine has to end through OwnerGone; if it ended normally or stayed
        // suspended, the flag would remain false and the check would time out.
        QTRY_VERIFY(gone);
    }

    void playlistsKeepOrderWithoutPasswords() {
        const QString s1 = uniqueServer();
        const QString s2 = uniqueServer();
        // The quotes in the first nickname test the escaping, the empty second one tests that the
        // member is written all the same.
        const QList<Playlist> list{playlist(s1, "bob", "pw-one", "Home \"TV\""),
                                   playlist(s2, "eve", "pw-two", "")};
        {
            auto prefs = open();
            QCOMPARE(run(prefs->accounts().savePlaylists(list)), QString());
            QCOMPARE(prefs->accounts().playlists(), list);
        }
        // Compared as exact text, which fixes the list order, the member order, the compact form
        // and the absence of a password member in one go.
        const QString stored = QSettings(m_file, QSettings::IniFormat).value("saved_playlists").toString();
        const QString expected =
            QStringLiteral("[{\"server\":\"%1\",\"username\":\"bob\",\"nickname\":\"Home \\\"TV\\\"\"},"
                           "{\"server\":\"%2\",\"username\":\"eve\",\"nickname\":\"\"}]")
                .arg(s1, s2);
        QCOMPARE(stored, expected);
        // Both passwords begin with "pw-", so one search covers them.
        QVERIFY(!fileText(m_file).contains("pw-"));
        QCOMPARE(open()->accounts().playlists(), list);
    }

    void droppedPlaylistLosesItsEntry() {
        const QString kept = uniqueServer();
        const QString dropped = uniqueServer();
        auto prefs = open();
        QCOMPARE(run(prefs->accounts().savePlaylists(
                     {playlist(kept, "u", "k", ""), playlist(dropped, "u", "d", "")})),
                 QString());
        // Shows that the entry existed; otherwise the nullopt below would prove no removal.
        QCOMPARE(vaultEntry(dropped, "u"), std::optional<QString>("d"));
        // The list passed in replaces the old one as a whole, so leaving a playlist out is how it
        // gets deleted, together with its vault entry.
        QCOMPARE(run(prefs->accounts().savePlaylists({playlist(kept, "u", "k", "")})), QString());
        QCOMPARE(vaultEntry(dropped, "u"), std::nullopt);
        QCOMPARE(vaultEntry(kept, "u"), std::optional<QString>("k"));
    }

    void oldPlainPasswordsMove() {
        const QString current = uniqueServer();
        const QString other = uniqueServer();
        {
            // Lays down the older format, with passwords in a key of their own and inside the
            // playlist text. The account alice occurs in both places with the same password. The
            // scope ends before the helper opens, so the values are written out by then.
            QSettings old(m_file, QSettings::IniFormat);
            old.setValue("server_url", current);
            old.setValue("username", "alice");
            old.setValue("password", "legacy-current");
            old.setValue("saved_playlists",
                         QStringLiteral("[{\"server\":\"%1\",\"username\":\"alice\",\"password\":\"legacy-"
                                        "current\",\"nickname\":\"A\"},"
                                        "{\"server\":\"%2\",\"username\":\"bob\",\"password\":\"legacy-"
                                        "other\",\"nickname\":\"B\"}]")
                             .arg(current, other));
        }
        {
            // Nothing is saved in this scope: opening the helper alone has to move the passwords,
            // and they must be readable right away.
            auto prefs = open();
            QCOMPARE(prefs->accounts().password(), std::optional<QString>("legacy-current"));
            QCOMPARE(prefs->accounts().playlists(),
                     (QList<Playlist>{playlist(current, "alice", "legacy-current", "A"),
                                      playlist(other, "bob", "legacy-other", "B")}));
        }
        // All the old passwords begin with "legacy-", so this one search covers the separate key
        // and the playlist text.
        QVERIFY(!fileText(m_file).contains("legacy-"));
        QSettings after(m_file, QSettings::IniFormat);
        QVERIFY(!after.contains("password"));
        // The member name has to go as well, not just its value.
        QVERIFY(!after.value("saved_playlists").toString().contains("password"));
        QCOMPARE(vaultEntry(current, "alice"), std::optional<QString>("legacy-current"));
        QCOMPARE(vaultEntry(other, "bob"), std::optional<QString>("legacy-other"));
        // The file no longer holds the password at this point, so a second start has to get it
        // from the vault.
        QCOMPARE(open()->accounts().password(), std::optional<QString>("legacy-current"));
    }

    // Texts that cannot be read as a playlist array: cut off, the wrong outer type, elements that
    // are no objects, and members of the wrong type.
    void malformedPlaylistsLeftUntouched_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("not JSON") << "[{\"server\":";
        QTest::newRow("object") << "{\"server\":\"a\",\"username\":\"b\"}";
        QTest::newRow("array of numbers") << "[1,2]";
        QTest::newRow("number member") << "[{\"server\":\"a\",\"username\":7}]";
        // Unlike the entries in oldPlainPasswordsMove, this one has a numeric member. The list is
        // not taken over, so its password must stay in the file, which may be its only copy.
        QTest::newRow("with a password")
            << "[{\"server\":\"a\",\"username\":\"b\",\"password\":\"keep-me\",\"port\":80}]";
    }

    void malformedPlaylistsLeftUntouched() {
        QFETCH(QString, value);
        // The temporary QSettings is destroyed at the end of the statement and writes the value
        // out before the helper opens.
        QSettings(m_file, QSettings::IniFormat).setValue("saved_playlists", value);
        auto prefs = open();
        QVERIFY(prefs->accounts().playlists().isEmpty());
        prefs->appSettings().setLanguage("ar"); // a write of another key keeps the value as well
        QCOMPARE(QSettings(m_file, QSettings::IniFormat).value("saved_playlists").toString(), value);
    }

    void clearAllRemovesKeysAndEntries() {
        const QString current = uniqueServer();
        const QString other = uniqueServer();
        auto prefs = open();
        QCOMPARE(run(prefs->accounts().saveCredentials({current, "alice", "pw-a"})), QString());
        QCOMPARE(run(prefs->accounts().savePlaylists({playlist(other, "bob", "pw-b", "")})), QString());
        prefs->appSettings().setLanguage("ar");
        prefs->appSettings().setLastDataUpdateMs(5);
        // Keys that belong to neither accounts() nor appSettings(). clearAll() has to remove these
        // too, so deleting a fixed list of known keys would not pass.
        prefs->settings().setValue("window_width", 1000.5);
        prefs->settings().setValue("wp_abc", 42);
        prefs->persist();
        // Makes sure there is an entry to remove, so that the nullopt after clearAll() means
        // something.
        QCOMPARE(vaultEntry(current, "alice"), std::optional<QString>("pw-a"));

        QCOMPARE(run(prefs->clearAll()), QString());
        QVERIFY(!prefs->accounts().hasCredentials());
        QVERIFY(prefs->accounts().playlists().isEmpty());
        QCOMPARE(prefs->appSettings().language(), QStringLiteral("en"));
        // Checked in the helper's own settings object and then through a separate one, so that
        // neither is left with old keys.
        QCOMPARE(prefs->settings().allKeys(), QStringList());
        QCOMPARE(QSettings(m_file, QSettings::IniFormat).allKeys(), QStringList());
        // One entry came from saveCredentials() and the other from savePlaylists(); both kinds
        // must leave the vault.
        QCOMPARE(vaultEntry(current, "alice"), std::nullopt);
        QCOMPARE(vaultEntry(other, "bob"), std::nullopt);
    }

    void userInfo_data() {
        QTest::addColumn<QVariant>("stored"); // invalid: no key
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("expDate");
        QTest::newRow("absent") << QVariant() << false << "";
        QTest::newRow("not JSON") << QVariant("{\"username\":") << false << "";
        QTest::newRow("array") << QVariant("[{\"username\":\"u\"}]") << false << "";
        // The number in exp_date has to come out as the text "1700000000".
        QTest::newRow("object") << QVariant("{\"username\":\"u\",\"exp_date\":1700000000}") << true
                                << "1700000000";
    }

    void userInfo() {
        QFETCH(QVariant, stored);
        QFETCH(bool, present);
        QFETCH(QString, expDate);
        if (stored.isValid())
            QSettings(m_file, QSettings::IniFormat).setValue("user_info_json", stored);
        // Stored text that is no JSON object reads as no user info; it must not make opening or
        // reading fail.
        const auto info = open()->accounts().userInfo();
        QCOMPARE(info.has_value(), present);
        if (info)
            QCOMPARE(info->expDate.value_or(QString()), expDate);
    }

    void userInfoRoundTrip() {
        UserInfo info;
        info.username = "alice";
        info.status = "Active";
        info.expDate = "1900000000";
        info.maxConnections = "2";
        // Each open() here gives a temporary helper that is gone at the end of its statement, so
        // the info has to pass through the store to reach the next one.
        open()->accounts().saveUserInfoMap(info.toJson());
        QCOMPARE(open()->accounts().userInfo(), std::optional<UserInfo>(info));
    }

    void cacheExpiry_data() {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<bool>("expired");
        // 24 h in milliseconds: 24 * 3600 * 1000. The rows around it show that the limit itself is
        // still fresh: an age of 86,400,000 is not expired, 86,400,001 is.
        const qint64 day = 86'400'000;
        const qint64 t = 1'700'000'000'000;
        QTest::newRow("never refreshed") << qint64(0) << t << true;
        QTest::newRow("1 ms short of 24 h") << t << t + day - 1 << false;
        QTest::newRow("exactly 24 h") << t << t + day << false;
        QTest::newRow("1 ms past 24 h") << t << t + day + 1 << true;
    }

    void cacheExpiry() {
        QFETCH(qint64, stored);
        QFETCH(qint64, now);
        QFETCH(bool, expired);
        auto prefs = open();
        // For 0 the setter is skipped, so that row tests the state of a new store and not a stored
        // zero.
        if (stored != 0)
            prefs->appSettings().setLastDataUpdateMs(stored);
        // The time is passed in, which makes the rows exact to the millisecond;
        // cacheExpiryUsesTheClock covers the call without it.
        QCOMPARE(prefs->appSettings().isCacheExpired(now), expired);
    }

    void cacheExpiryUsesTheClock() {
        auto prefs = open();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        prefs->appSettings().setLastDataUpdateMs(now);
        QVERIFY(!prefs->appSettings().isCacheExpired());
        // Two days back, far from the 24 h limit, so the time the test itself takes cannot change
        // the answer.
        prefs->appSettings().setLastDataUpdateMs(now - 2 * 86'400'000);
        QVERIFY(prefs->appSettings().isCacheExpired());
    }

    void initFailsWhenStoreCannotBeCreated() {
        // A regular file stands where the path needs a folder, so a-file/sub cannot be created
        // whatever rights the user has. That makes it more dependable than a write-protected
        // folder, which root could still write to.
        const QString blocker = m_dir.filePath(QStringLiteral("a-file"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        PreferencesHelper prefs(blocker + QStringLiteral("/sub/velomar-tv.ini"));
        QVERIFY(run(prefs.init()).startsWith(QStringLiteral("AppError: ")));
    }

    // Runs vaultUnreachableChild in a process whose session bus is gone.
    void vaultUnreachable() {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Names a socket that nothing creates, so every attempt to reach the session bus fails.
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_dir.filePath("no-bus"));
        // Does two jobs: it gives the child a folder the parent can clean up, and its presence
        // keeps vaultUnreachableChild from skipping.
        env.insert("VELOMAR_VAULT_CHILD_DIR", m_dir.filePath("child"));
        child.setProcessEnvironment(env);
        // Both streams end up in one buffer, so the searches below cover the test log and the
        // warnings alike.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // A test function's name as argument makes QTest run that one alone, so the child does not
        // start another child.
        child.start(QCoreApplication::applicationFilePath(), {"vaultUnreachableChild"});
        QVERIFY(child.waitForFinished(120'000));
        const QByteArray output = child.readAll();
        // The child's output becomes the failure message here, as its own checks are visible
        // nowhere else.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        // The child opens two helpers and saves several times in one process, yet the warning may
        // appear only once.
        QCOMPARE(output.count("no credential vault reachable"), 1);
        QVERIFY(!output.contains("memory-only-pw") && !output.contains("legacy-pw"));
    }

    void vaultUnreachableChild() {
        const QString dir = qEnvironmentVariable("VELOMAR_VAULT_CHILD_DIR");
        // In an ordinary run the variable is not set and the slot skips, since it would otherwise
        // meet the real vault.
        if (dir.isEmpty())
            QSKIP("runs in the child process of vaultUnreachable");
        m_file = dir + QStringLiteral("/velomar-tv.ini");
        {
            QSettings old(m_file, QSettings::IniFormat);
            old.setValue("server_url", "http://old.test");
            old.setValue("username", "old");
            old.setValue("password", "legacy-pw");
        }
        {
            auto prefs = open();
            QVERIFY(!prefs->accounts().credentials().vaultAvailable());
            // The old password is taken out of the file even without a vault, as the text check
            // below shows, but it stays usable as long as this helper lives.
            QCOMPARE(prefs->accounts().password(), std::optional<QString>("legacy-pw"));
            QCOMPARE(run(prefs->accounts().saveCredentials({"http://child.test", "u", "memory-only-pw"})),
                     QString());
            QCOMPARE(run(prefs->accounts().savePlaylists(
                         {playlist("http://child.test", "u", "memory-only-pw", "")})),
                     QString());
            QVERIFY(prefs->accounts().hasCredentials());
            // value(0) gives a default Playlist for an empty list, so a lost playlist fails the
            // comparison and does not crash the child.
            QCOMPARE(prefs->accounts().playlists().value(0).password, QStringLiteral("memory-only-pw"));
        }
        const QByteArray text = fileText(m_file);
        QVERIFY(!text.contains("memory-only-pw") && !text.contains("legacy-pw"));
        // Passwords held in memory went away with the first helper. The server address was stored
        // and returns, so the account is known but incomplete.
        auto next = open();
        QCOMPARE(next->accounts().serverUrl(), std::optional<QString>("http://child.test"));
        QVERIFY(!next->accounts().password());
        QVERIFY(!next->accounts().hasCredentials());
    }
};

// Supplies main() with a QCoreApplication, which the event loops behind waitFor() and QTRY_VERIFY
// need, without a display. The moc file is included below because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(PreferencesTest)
#include "preferences_test.moc"
