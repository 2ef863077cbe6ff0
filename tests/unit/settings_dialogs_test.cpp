// The preference dialogs' rules over real preferences (the options marked on opening, a tap that
// stores nothing until confirmed, a stored value outside the list) and the settings screen's
// button sizes and arrow keys.
#include "core/utils/task_wait.h"
#include "data/local/preferences_helper.h"
#include "presentation/settings/preference_choice.h"
#include "presentation/settings/settings_menu.h"
#include "presentation/settings/settings_provider.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

class SettingsDialogsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared before the provider, which is built from it, so that default destruction also drops
    // the provider first.
    std::unique_ptr<PreferencesHelper> m_preferences;
    std::unique_ptr<SettingsProvider> m_settings;

    // Reads through the provider, not the dialog, so a tap that leaked into the store would show.
    // An unmatched name falls through to the external player, so a new setting needs its own
    // branch here.
    QString stored(const QString &setting) const {
        if (setting == u"language")
            return m_settings->language();
        if (setting == u"timeFormat")
            return m_settings->timeFormat();
        if (setting == u"deviceType")
            return m_settings->deviceType();
        if (setting == u"nextEpisode")
            return m_settings->nextEpisode();
        return m_settings->externalPlayer();
    }

private slots:
    // Qt Test runs this before every data row. The directory and file outlive a row, so the values
    // stored by the row before must be cleared, and loading has to finish before the clearing
    // starts.
    void init() {
        m_preferences = std::make_unique<PreferencesHelper>(m_dir.filePath(QStringLiteral("settings.ini")));
        TaskWait::waitFor(m_preferences->init(), 10000);
        TaskWait::waitFor(m_preferences->clearAll(), 10000);
        m_settings = std::make_unique<SettingsProvider>(m_preferences->appSettings());
    }
    // The provider goes first because it was built from the preferences' settings.
    void cleanup() {
        m_settings.reset();
        m_preferences.reset();
    }

    void dialogs_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("marked");    // on opening with nothing stored
        QTest::addColumn<int>("other");     // an option to pick
        QTest::addColumn<QString>("value"); // what it stores
        // In each row "other" must differ from "marked", or the checks that a tap stores nothing
        // and that reopening resets the mark would prove nothing.
        QTest::newRow("language") << "language"
                                  << "Change Language" << QStringList{"English", "Arabic"} << 0 << 1 << "ar";
        // The one row whose default is the second option, so a dialog that simply marked the first
        // would fail here.
        QTest::newRow("time format") << "timeFormat"
                                     << "Time Format" << QStringList{"12-hour", "24-hour"} << 1 << 0 << "12h";
        QTest::newRow("device type") << "deviceType"
                                     << "Select Device Type" << QStringList{"Desktop", "TV"} << 0 << 1
                                     << "tv";
        // Only what runs on a desktop: MX Player is an Android program.
        QTest::newRow("external players")
            << "externalPlayer"
            << "External players" << QStringList{"Default", "VLC Player"} << 0 << 1 << "vlc";
        QTest::newRow("next episode")
            << "nextEpisode"
            << "Next Episode" << QStringList{"Play the next episode automatically", "Off"} << 0 << 1 << "off";
    }

    // A tap marks; cancel (no confirm) keeps the stored value and the next opening shows it again;
    // confirm stores the marked value.
    void dialogs() {
        QFETCH(QString, setting);
        QFETCH(QString, title);
        QFETCH(QStringList, labels);
        QFETCH(int, marked);
        QFETCH(int, other);
        QFETCH(QString, value);
        PreferenceChoice choice(PreferenceChoice::Services{m_settings.get()});
        choice.setSetting(setting);
        QCOMPARE(choice.title(), title);
        QCOMPARE(choice.labels(), labels);
        QCOMPARE(choice.selectedIndex(), marked);
        // Taken before the tap, so the comparison needs no default value spelt out in the table.
        const QString before = stored(setting);

        choice.select(other);
        QCOMPARE(choice.selected(), value);
        QCOMPARE(stored(setting), before);
        // Reopening reads the mark from the store again and drops the pending tap: for language
        // the mark goes 0, 1, then back to 0.
        choice.open();
        QCOMPARE(choice.selectedIndex(), marked);

        // The tap has to be repeated, since reopening discarded the first one.
        choice.select(other);
        choice.confirm();
        QCOMPARE(stored(setting), value);
        choice.open();
        QCOMPARE(choice.selectedIndex(), other);
    }

    // A value an older version stored marks nothing; confirming at once stores it again unchanged;
    // the keyboard then starts from the first option.
    void unknownStoredValue() {
        // Stored before the dialog is given its setting, because that is when the mark is worked
        // out.
        m_settings->setExternalPlayer(QStringLiteral("kodi"));
        PreferenceChoice choice(PreferenceChoice::Services{m_settings.get()});
        choice.setSetting(QStringLiteral("externalPlayer"));
        QCOMPARE(choice.selectedIndex(), -1);
        // With the mark at -1, confirming must neither write an empty value nor fall back to the
        // first option.
        choice.confirm();
        QCOMPARE(m_settings->externalPlayer(), QStringLiteral("kodi"));
        // From -1 one step lands on index 0, "default". The next reaches 1, "vlc", and the two
        // after it stay there instead of wrapping.
        choice.step(1);
        QCOMPARE(choice.selected(), QStringLiteral("default"));
        choice.step(1);
        choice.step(1);
        choice.step(1);
        QCOMPARE(choice.selected(), QStringLiteral("vlc")); // the last stays
    }

    void buttonSizes_data() {
        QTest::addColumn<QString>("deviceType");
        QTest::addColumn<double>("width");
        QTest::addColumn<QSizeF>("size");
        // 599 and 600 sit on either side of the width limit, and 600 itself already gets the
        // larger size.
        QTest::newRow("mobile, narrow") << "mobile" << 599.0 << QSizeF(130, 100);
        QTest::newRow("mobile, 600") << "mobile" << 600.0 << QSizeF(160, 120);
        // A width that would give mobile its small buttons does not shrink the TV ones.
        QTest::newRow("tv, narrow") << "tv" << 400.0 << QSizeF(180, 140);
        // An unlisted type gets the same size as a wide mobile, even at 1600.
        QTest::newRow("unknown") << "tablet" << 1600.0 << QSizeF(160, 120);
    }

    void buttonSizes() {
        QFETCH(QString, deviceType);
        QFETCH(double, width);
        QFETCH(QSizeF, size);
        QCOMPARE(SettingsMenu::buttonSize(deviceType, width), size);
    }

    // Eight buttons three a row: rows 0 1 2 / 3 4 5 / 6 7.
    void arrowKeys_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::newRow("right") << 0 << int(Qt::Key_Right) << 1;
        // Index 3 exists but starts the next row, so the focus stays put rather than wrapping.
        QTest::newRow("right at the row's end") << 2 << int(Qt::Key_Right) << 2;
        // Index 7 is in the middle column, so here it is the button count, not the row's end, that
        // stops the move.
        QTest::newRow("right at the last button") << 7 << int(Qt::Key_Right) << 7;
        QTest::newRow("left at the row's start") << 3 << int(Qt::Key_Left) << 3;
        QTest::newRow("down") << 1 << int(Qt::Key_Down) << 4;
        // 5 + 3 = 8 is past the last index, but a row does follow, so the move lands on its last
        // button, 7. From 6 no row follows and the focus stays.
        QTest::newRow("down into the short row") << 5 << int(Qt::Key_Down) << 7;
        QTest::newRow("down from the last row") << 6 << int(Qt::Key_Down) << 6;
        QTest::newRow("up") << 7 << int(Qt::Key_Up) << 4;
        QTest::newRow("up from the first row") << 2 << int(Qt::Key_Up) << 2;
    }

    void arrowKeys() {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        // The 3 is the buttons per row and the 8 the total; the expected indexes in the table hold
        // only for this pair.
        QCOMPARE(SettingsMenu::neighbour(from, key, 3, 8), to);
    }
};

QTEST_GUILESS_MAIN(SettingsDialogsTest)
#include "settings_dialogs_test.moc"
