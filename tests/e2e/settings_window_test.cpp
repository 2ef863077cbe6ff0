// The settings screen in the real program's window against the demo provider: opened from home,
// the buttons walked with the arrow keys, a PIN set in the parental-control dialog and then asked
// for by a restricted category, and the language dialog switching the texts to Arabic.
// Screenshots go to build/screenshots/.
#include "core/constants/app_strings.h"
#include "core/utils/account_dates.h"
#include "data/local/favorites_db.h"
#include "data/local/preferences_helper.h"
#include "data/local/saved_accounts.h"
#include "data/local/watch_history_store.h"
#include "presentation/live/live_provider.h"
#include "presentation/parental/pin_helper.h"
#include "presentation/settings/settings_provider.h"
#include "presentation/shared/message_bar.h"
#include "window_support.h"
#include "window_test.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTest>
#include <algorithm>

#include <memory>

using namespace WindowSupport;

// Walks the settings page and its dialogs with the keyboard in one window and one signed-in
// session, and checks each result both on screen and in the stores reached through
// m_session.root(). The slots run in the order they are declared and hand state on: the PIN test
// leaves a stored PIN entry that the last test looks for, the language test puts English back for
// the texts compared later, and the playlist switch returns to demo. accountInfoAndLogout has to
// stay last because no test after it would have a session. openSettings and openButton are the
// shared way in.
class SettingsWindowTest : public WindowTest {
    Q_OBJECT

    SettingsProvider *m_settings = nullptr;

    bool openSettings() {
        // Works from whatever page the previous test left: home is navigated to only when it is
        // not the current path. The wait follows in either case, since the path can be right
        // before the page and its button exist. The chain stops at the first step that fails and
        // returns false, which the caller's QVERIFY reports.
        return (m_router->currentPath() == QStringLiteral("/home") ||
                m_router->navigate(AppRouter::Operation::Go, QStringLiteral("/home")) >= 0) &&
               QTest::qWaitFor(
                   [&] { return screenOf(QStringLiteral("/home")) && item(QStringLiteral("homeSettings")); },
                   20000) &&
               click(m_window, item(QStringLiteral("homeSettings"))) &&
               QTest::qWaitFor([&] { return screenOf(QStringLiteral("/settings")) != nullptr; }, 10000);
    }

    // From the first button, the arrow keys to a button, then Enter on it.
    bool openButton(int steps, const QString &name) {
        // The steps are counted from this button, so pressing arrows before it has the focus would
        // end on the wrong one.
        if (!QTest::qWaitFor([&] { return focused(QStringLiteral("settings_addPlaylist")); }, 5000))
            return false;
        for (int i = 0; i < steps; ++i)
            QTest::keyClick(m_window, Qt::Key_Right);
        // Checked before Enter, so that a wrong count fails here instead of opening another
        // button's dialog. The order is Add Playlist at 0, parental at 1, language at 2, playlists
        // at 3 and account at 7.
        if (!QTest::qWaitFor([&] { return focused(name); }, 5000))
            return false;
        QTest::keyClick(m_window, Qt::Key_Return);
        // True means Enter was sent, not that anything has opened; callers wait for the dialog or
        // page themselves.
        return true;
    }

private slots:
    void initTestCase() {
        QCOMPARE(startProvider(), QString());
        QCOMPARE(startWindow(QSize(1600, 900)), QString());
        // Can be fetched only once startWindow has set up the session. The pointer is borrowed:
        // this class never deletes it.
        m_settings = m_session.root()->holder<SettingsProvider>();
    }

    void cleanupTestCase() { stopWindow(); }

    void pinSetHereGuardsACategory() {
        QVERIFY(openSettings());
        QTRY_VERIFY(focused(QStringLiteral("settings_addPlaylist")));
        const QSizeF size(item(QStringLiteral("settings_addPlaylist"))->width(),
                          item(QStringLiteral("settings_addPlaylist"))->height());
        // The button's size is fixed; the language test expects the same 160 in an 800 px wide
        // window.
        QCOMPARE(size, QSizeF(160, 120));
        // The version is joined to the text at compile time, so the build must define it as a
        // string literal.
        QCOMPARE(item(QStringLiteral("settingsVersion"))->property("text").toString(),
                 QStringLiteral("Velomar TV " VELOMAR_PROJECT_VERSION));
        QVERIFY(save(m_window, QStringLiteral("settings.png")));

        // Right reaches "Parental Control"; Enter opens its dialog.
        QTest::keyClick(m_window, Qt::Key_Right);
        QTRY_VERIFY(focused(QStringLiteral("settings_parental")));
        // No PIN yet: no current one is asked for, the new one has the keyboard; saving says so.
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(item(QStringLiteral("newPinInput")));
        QVERIFY(!item(QStringLiteral("currentPinInput")));
        QTRY_VERIFY(focused(QStringLiteral("newPinInput")));
        typeText(m_window, QStringLiteral("1234"));
        // Tab goes on to the second field, where the same PIN is repeated to confirm it.
        QTest::keyClick(m_window, Qt::Key_Tab);
        typeText(m_window, QStringLiteral("1234"));
        QVERIFY(save(m_window, QStringLiteral("parental_dialog.png")));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!item(QStringLiteral("newPinInput")));
        // The settings hold a digest, not the digits typed, so the expected value goes through the
        // same function. No wait is needed, as the dialog closes only after the PIN is stored.
        QCOMPARE(m_settings->parentalPIN(), PinHelper::digest(QStringLiteral("1234")));
        QTRY_COMPARE(m_session.root()->holder<MessageBar>()->text(), QStringLiteral("PIN saved"));
        QTRY_VERIFY(focused(QStringLiteral("settings_parental")));

        // The live screen's restricted category now asks for it.
        auto *live = m_session.root()->holder<LiveProvider>();
        QVERIFY(m_router->navigate(AppRouter::Operation::Go, QStringLiteral("/live")) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/live")) && live->categoriesLoaded(), 30000);
        QString adultId;
        // There is no early exit, so with several restricted names the last one is used, which
        // suits the scroll to the end of the list below.
        for (const CategoryModel &c : live->categories()) {
            if (PinHelper::isRestricted(c.categoryName))
                adultId = c.categoryId;
        }
        QVERIFY(!adultId.isEmpty());
        // The list creates rows only around the visible part, so a category far down has no item
        // to find or click until it is scrolled to.
        QMetaObject::invokeMethod(item(QStringLiteral("categoryList")), "positionViewAtEnd");
        QTRY_VERIFY(item(QStringLiteral("category_") + adultId));
        QVERIFY(click(m_window, item(QStringLiteral("category_") + adultId)));
        QTRY_VERIFY(item(QStringLiteral("pinField")));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!item(QStringLiteral("pinField")));
        // The optional may be empty when no category is selected; an empty one differs from any
        // id, so that passes too.
        QVERIFY(live->selectedCategoryId() != std::optional<QString>(adultId));
        // Blanks the PIN so that later tests are not asked for it. The entry itself has to stay in
        // the store: accountInfoAndLogout requires parentalPin() to have a value.
        m_settings->setParentalPIN(QString());
    }

    // "Change Language": Down marks Arabic, Enter stores it, and the screen speaks Arabic at once.
    void languageDialogSwitchesTheTexts() {
        QVERIFY(openSettings());
        QTRY_VERIFY(focused(QStringLiteral("settings_addPlaylist")));
        QTest::keyClick(m_window, Qt::Key_Right);
        QTest::keyClick(m_window, Qt::Key_Right);
        QTRY_VERIFY(focused(QStringLiteral("settings_language")));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(focused(QStringLiteral("preferenceOptions")));
        QTest::keyClick(m_window, Qt::Key_Down);
        QVERIFY(save(m_window, QStringLiteral("settings_language.png")));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(m_settings->language(), QStringLiteral("ar"));
        QTRY_VERIFY(!item(QStringLiteral("preferenceOptions")));
        // Searched inside this one button, so that the label found cannot be another button's.
        QQuickItem *label =
            findItem(item(QStringLiteral("settings_addPlaylist")), QStringLiteral("settingsLabel"));
        QVERIFY(label);
        QTRY_COMPARE(label->property("text").toString(),
                     AppStrings::translate(QStringLiteral("Add Playlist")));
        // translate() could hand back the English text for a missing entry, and the comparison
        // above would then pass with nothing translated. This line rules that out.
        QVERIFY(label->property("text").toString() != QStringLiteral("Add Playlist"));
        m_window->resize(800, 500);
        QTRY_COMPARE(m_window->contentItem()->width(), 800.0);
        QTRY_COMPARE(item(QStringLiteral("settings_addPlaylist"))->width(), 160.0);
        QVERIFY(save(m_window, QStringLiteral("settings_small_ar.png")));
        m_window->resize(1600, 900);
        // Later tests compare English texts such as "Playlist saved" and find a button by its
        // English label, so the language has to go back.
        m_settings->setLanguage(QStringLiteral("en"));
    }

    // "Add Playlist" signs in through the account-login service; the manager lists the result.
    void playlistsFromSettings() {
        QVERIFY(openSettings());
        QTRY_VERIFY(focused(QStringLiteral("settings_addPlaylist")));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(focused(QStringLiteral("playlistNicknameInput")));
        typeText(m_window, QStringLiteral("Living room"));
        QTest::keyClick(m_window, Qt::Key_Tab);
        typeText(m_window, QStringLiteral("demo"));
        QTest::keyClick(m_window, Qt::Key_Tab);
        typeText(m_window, QStringLiteral("demo"));
        QVERIFY(save(m_window, QStringLiteral("add_playlist.png")));
        QTest::keyClick(m_window, Qt::Key_Return);
        auto *messages = m_session.root()->holder<MessageBar>();
        QTRY_COMPARE_WITH_TIMEOUT(messages->text(), QStringLiteral("Playlist saved"), 10000);
        QVERIFY(messages->floating());
        QTRY_COMPARE(item(QStringLiteral("messageBar"))->width(), 250.0);
        QVERIFY(save(m_window, QStringLiteral("playlist_saved.png")));
        QTRY_VERIFY(!item(QStringLiteral("playlistNicknameInput")));
        // A snapshot, not a live view. Its size stays as it is now while playlists are added and
        // deleted below, and the later index and count are worked out from it.
        const QList<Playlist> saved = m_session.root()->preferences().accounts().playlists();
        QVERIFY(!saved.isEmpty());
        QCOMPARE(saved.last().nickname, QStringLiteral("Living room"));

        // The manager, from the keyboard: the new playlist is there, marked active.
        QVERIFY(openButton(3, QStringLiteral("settings_playlists")));
        QTRY_VERIFY(focused(QStringLiteral("playlistList")));
        // Rows are named by their position from 0, so with 2 playlists saved the new one is
        // playlist_1.
        const int last = int(saved.size()) - 1;
        QTRY_VERIFY(item(QStringLiteral("playlist_%1").arg(last)));
        QVERIFY(findItem(item(QStringLiteral("playlist_%1").arg(last)), QStringLiteral("activeBadge")));
        QVERIFY(save(m_window, QStringLiteral("playlist_manager.png")));

        // Its "Add Playlist" takes a server address too: an account of one's own server.
        QQuickItem *manager = item(QStringLiteral("playlistList"));
        // Gives the focused item only if it is the manager's own Add Playlist button, told apart
        // by object name and label together; otherwise null, also when nothing has the focus.
        const auto managerButton = [&]() -> QQuickItem * {
            QQuickItem *focus = m_window->activeFocusItem();
            return focus && focus->objectName() == u"dialogConfirm" &&
                           focus->property("label").toString() == u"Add Playlist"
                       ? focus
                       : nullptr;
        };
        // The number of Tabs to the button depends on what can take the focus in the dialog, so it
        // tabs until it arrives. The limit of 30 ends the loop if the button is never reached.
        for (int i = 0; i < 30 && !managerButton(); ++i)
            QTest::keyClick(m_window, Qt::Key_Tab);
        QVERIFY(managerButton());
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(focused(QStringLiteral("playlistNicknameInput")));
        typeText(m_window, QStringLiteral("Own server"));
        QTest::keyClick(m_window, Qt::Key_Tab);
        typeText(m_window, QStringLiteral("second"));
        QTest::keyClick(m_window, Qt::Key_Tab);
        typeText(m_window, QStringLiteral("demo"));
        QTest::keyClick(m_window, Qt::Key_Tab);
        // This field comes after the password in the form opened from the manager. Waiting for it
        // makes sure the address is not typed into another field.
        QTRY_VERIFY(focused(QStringLiteral("playlistServerInput")));
        typeText(m_window, m_provider->url().mid(7)); // without the scheme, as users type it
        QVERIFY(save(m_window, QStringLiteral("add_playlist_server.png")));
        QTest::keyClick(m_window, Qt::Key_Return);
        // Matches on the full address, scheme included, although it was typed without one: the
        // count reaches 1 only if saving has put the scheme back. Reading the stored list on each
        // call lets it serve the waits below.
        const auto ownServer = [&] {
            const QList<Playlist> list = m_session.root()->preferences().accounts().playlists();
            return std::count_if(list.cbegin(), list.cend(), [&](const Playlist &p) {
                return p.nickname == u"Own server" && p.username == u"second" &&
                       p.server == m_provider->url();
            });
        };
        QTRY_COMPARE_WITH_TIMEOUT(ownServer(), 1, 10000);
        QTRY_VERIFY(!item(QStringLiteral("playlistNicknameInput")));
        QTRY_VERIFY(manager->hasActiveFocus());

        // Delete asks first: Escape keeps the playlist, Enter deletes it.
        QTRY_COMPARE(manager->property("count").toInt(), int(saved.size()) + 1);
        manager->setProperty("currentIndex", int(saved.size()));
        QTest::keyClick(m_window, Qt::Key_Delete);
        QTRY_VERIFY(item(QStringLiteral("deletePlaylistText")));
        QVERIFY(
            item(QStringLiteral("deletePlaylistText"))->property("text").toString().contains(u"Own server"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!item(QStringLiteral("deletePlaylistText")));
        // Still stored after Escape. The list needs the focus back before the second Delete, as
        // the key goes to the focused item.
        QCOMPARE(ownServer(), 1);
        QTRY_VERIFY(manager->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Delete);
        QTRY_VERIFY(item(QStringLiteral("deletePlaylistText")));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(ownServer(), 0);

        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!item(QStringLiteral("playlistList")));
        // Closing the manager returns the focus to the button that opened it.
        QTRY_VERIFY(focused(QStringLiteral("settings_playlists")));
    }

    // Switching to the playlist of another account goes through the splash and shows that
    // account's catalogue only: every channel on the live screen is one of its channels.
    void switchShowsTheOtherCatalogue() {
        auto pairs = [&](const QString &user) {
            QSet<QString> out;
            // Id and name are joined, as in "12|News", because an id alone could also belong to a
            // different channel of the other account.
            for (const QJsonValue &v : m_provider->fetchArray(QStringLiteral("get_live_streams"), user))
                out << QString::number(v[u"stream_id"].toInt()) + u'|' + v[u"name"].toString();
            return out;
        };
        const QSet<QString> first = pairs(QStringLiteral("demo")), second = pairs(QStringLiteral("second"));
        QVERIFY(!second.isEmpty());
        const QString server = m_provider->url();
        // What demo watched and liked stays demo's.
        WatchHistoryItem watched;
        watched.id = QStringLiteral("7");
        watched.title = QStringLiteral("Demo's film");
        watched.type = QStringLiteral("movie");
        watched.timestamp = QDateTime::currentMSecsSinceEpoch();
        m_session.root()->watchHistory().addItem(watched);
        m_session.root()->favorites().addFavorite(QStringLiteral("movie"), 7, QStringLiteral("Demo's film"),
                                                  std::nullopt);
        // Replaces the whole list, the playlists of the earlier test included, and waits up to 10
        // seconds for the save to finish so that the manager opens on it. The order matters: demo
        // is row 0 and second is row 1, which the single Down and Up below count on.
        TaskWait::waitFor(m_session.root()->preferences().accounts().savePlaylists(
                              {Playlist{server, "demo", QString("demo"), "Home"},
                               Playlist{server, "second", QString("demo"), "Upstairs"}}),
                          10000);

        QVERIFY(openSettings());
        QVERIFY(openButton(3, QStringLiteral("settings_playlists")));
        QTRY_VERIFY(focused(QStringLiteral("playlistList")));
        QTest::keyClick(m_window, Qt::Key_Down);
        QTest::keyClick(m_window, Qt::Key_Return);
        // The splash is waited for first, as proof that the switch reloads the account instead of
        // merely going back to home.
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/splash")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/home")), 30000);
        QCOMPARE(m_session.root()->preferences().accounts().username(), std::optional<QString>("second"));
        // The account card and home's expiry line are the new account's.
        QTRY_VERIFY_WITH_TIMEOUT(m_session.root()->preferences().accounts().userInfo() &&
                                     m_session.root()->preferences().accounts().userInfo()->username ==
                                         "second",
                                 10000);
        // Built with the same formatter from the stored date, so this checks that home shows the
        // new account's date, not how dates are written.
        const QString expiry =
            AppStrings::translate(QStringLiteral("Expires")) + QStringLiteral(": ") +
            AccountDates::format(m_session.root()->preferences().accounts().userInfo()->expDate);
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("homeExpiry")) &&
                                     item(QStringLiteral("homeExpiry"))->property("text").toString() ==
                                         expiry,
                                 30000);

        QVERIFY(m_router->navigate(AppRouter::Operation::Go, QStringLiteral("/live")) >= 0);
        auto *live = m_session.root()->holder<LiveProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(live->channels()->rowCount() > 0, 20000);
        // Belonging to second is not enough if the two catalogues overlap: channels that both
        // accounts have would pass even with demo's list still showing. At least one channel that
        // demo lacks proves the switch.
        bool someNotInFirst = false;
        for (const LiveChannelModel &c : live->channels()->channels()) {
            const QString pair = QString::number(c.streamId) + u'|' + c.name;
            QVERIFY2(second.contains(pair), qPrintable(pair));
            someNotInFirst |= !first.contains(pair);
        }
        QVERIFY(someNotInFirst);
        QVERIFY(save(m_window, QStringLiteral("switched_live.png")));
        // The entries written above for demo are not deleted, only out of sight for this account;
        // the switch back finds them again.
        QVERIFY(m_session.root()->watchHistory().getHistory().isEmpty());
        QVERIFY(!m_session.root()->favorites().isFavorite(QStringLiteral("movie"), 7));

        // And back: demo's history and favorites are there again.
        QVERIFY(openSettings());
        QVERIFY(openButton(3, QStringLiteral("settings_playlists")));
        QTRY_VERIFY(focused(QStringLiteral("playlistList")));
        // The list opens with the active playlist current, now row 1, so one Up reaches demo.
        QTest::keyClick(m_window, Qt::Key_Up);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/home")), 30000);
        QCOMPARE(m_session.root()->preferences().accounts().username(), std::optional<QString>("demo"));
        // Exactly one entry: demo's film came back and nothing was added to it under the other
        // account.
        QCOMPARE(m_session.root()->watchHistory().getHistory().size(), 1);
        QVERIFY(m_session.root()->favorites().isFavorite(QStringLiteral("movie"), 7));
    }

    // "Account Info" (the last button): the card, then "Logout" ends on the login screen with
    // everything but the favorites gone. Last, as it signs the session out.
    void accountInfoAndLogout() {
        // Held across the logout, so the favorites are later read through the same object.
        FavoritesDb &favorites = m_session.root()->favorites();
        // A device setting with a known value, to be found unchanged after the logout.
        m_session.root()->preferences().appSettings().setTimeFormat(QStringLiteral("12h"));
        QVERIFY(
            m_session.root()->preferences().appSettings().parentalPin().has_value()); // set in the first test
        favorites.addFavorite(QStringLiteral("live"), 1, QStringLiteral("News"), std::nullopt);
        // Puts known details in the store so that the card can be compared with them; the first
        // row must show the username. The values are strings throughout, numbers and dates
        // included.
        m_session.root()->preferences().accounts().saveUserInfoMap({{"username", "demo"},
                                                                    {"status", "Active"},
                                                                    {"exp_date", "1924905600"},
                                                                    {"is_trial", "0"},
                                                                    {"active_cons", "1"},
                                                                    {"created_at", "1704067200"},
                                                                    {"max_connections", "2"}});
        QVERIFY(openSettings());
        QVERIFY(openButton(7, QStringLiteral("settings_account")));
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/account")), 10000);
        QTRY_COMPARE(item(QStringLiteral("accountValue_0"))->property("text").toString(),
                     QStringLiteral("demo"));
        // The page starts on Back, which puts Logout one press to the right.
        QTRY_VERIFY(focused(QStringLiteral("accountBack")));
        QVERIFY(save(m_window, QStringLiteral("account.png")));
        m_window->resize(800, 500);
        QTRY_COMPARE(m_window->contentItem()->width(), 800.0);
        QVERIFY(save(m_window, QStringLiteral("account_small.png")));
        m_window->resize(1600, 900);

        QTest::keyClick(m_window, Qt::Key_Right);
        QTRY_VERIFY(focused(QStringLiteral("accountLogout")));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/login")), 20000);
        QVERIFY(!m_session.root()->preferences().accounts().hasCredentials());
        QVERIFY(favorites.isFavorite(QStringLiteral("live"), 1));
        // The account's data is gone; the device's settings, the parental PIN first, stay.
        const QSettings stored(AppPaths::settingsFile(), QSettings::IniFormat);
        // Read from the settings file through a separate QSettings, so an entry that the helper
        // classes merely stopped reporting would still be found here.
        QVERIFY(!stored.contains(QStringLiteral("user_info_json")));
        QVERIFY(!stored.contains(QStringLiteral("saved_playlists")));
        QVERIFY(stored.value(QStringLiteral("parental_pin")).isValid());
        QCOMPARE(stored.value(QStringLiteral("time_format")).toString(), QStringLiteral("12h"));
        // Asked through the running session as well, so the PIN must survive there and not only in
        // the file.
        QVERIFY(m_session.root()->preferences().appSettings().parentalPin().has_value());
    }
};

// QTEST_MAIN sets up the application object that a window needs. The moc include has to follow the
// class, because Q_OBJECT is used in a source file.
QTEST_MAIN(SettingsWindowTest)
#include "settings_window_test.moc"
