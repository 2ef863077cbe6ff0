#include "core/constants/app_strings.h"
#include "core/utils/task_wait.h"
#include "data/local/preferences_helper.h"
#include "presentation/settings/settings_provider.h"

#include <QCryptographicHash>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {
QString sha256(const QString &pin) {
    return QString::fromLatin1(QCryptographicHash::hash(pin.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The Arabic table as written in the translation source: (English, Arabic) rows.
QList<QPair<QString, QString>> translationSource() {
    QList<QPair<QString, QString>> rows;
    QFile file(QStringLiteral(VELOMAR_TS_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    QXmlStreamReader xml(&file);
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation"))
            rows.append({source, xml.readElementText()});
    }
    return rows;
}
} // namespace

// The settings holder over real preferences, the interface texts it drives, and a QML scene that
// redraws when the language changes.
class SettingsStringsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<PreferencesHelper> m_preferences;
    std::unique_ptr<SettingsProvider> m_settings;

private slots:
    void init() {
        QFile::remove(m_dir.filePath(QStringLiteral("settings.ini")));
        m_preferences = std::make_unique<PreferencesHelper>(m_dir.filePath(QStringLiteral("settings.ini")));
        TaskWait::waitFor(m_preferences->init(), 10000);
        m_settings = std::make_unique<SettingsProvider>(m_preferences->appSettings());
    }
    void cleanup() {
        m_settings.reset();
        m_preferences.reset();
        AppStrings::useLanguage(QStringLiteral("en"));
    }

    void unsetSettingsReadTheirDefaults() {
        QCOMPARE(m_settings->language(), QStringLiteral("en"));
        QCOMPARE(m_settings->timeFormat(), QStringLiteral("24h"));
        QCOMPARE(m_settings->deviceType(), QStringLiteral("desktop"));
        QCOMPARE(m_settings->externalPlayer(), QStringLiteral("default"));
        QCOMPARE(m_settings->parentalPIN(), QString());
    }

    void writeStoresAndNotifiesOnce_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("value");
        QTest::newRow("language") << "language"
                                  << "ar";
        QTest::newRow("timeFormat") << "timeFormat"
                                    << "12h";
        QTest::newRow("deviceType") << "deviceType"
                                    << "tv";
        QTest::newRow("externalPlayer") << "externalPlayer"
                                        << "vlc";
        QTest::newRow("parentalPIN") << "parentalPIN" << sha256(QStringLiteral("1234"));
    }
    void writeStoresAndNotifiesOnce() {
        QFETCH(QString, setting);
        QFETCH(QString, value);
        QSignalSpy changed(m_settings.get(), &SettingsProvider::changed);
        const QByteArray setter = "set" + setting.left(1).toUpper().toUtf8() + setting.mid(1).toUtf8();
        QVERIFY(QMetaObject::invokeMethod(m_settings.get(), setter.constData(), Q_ARG(QString, value)));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_settings->property(setting.toUtf8().constData()).toString(), value);
        // Written to the store, not kept in the holder: a fresh reader sees it.
        PreferencesHelper reread(m_dir.filePath(QStringLiteral("settings.ini")));
        TaskWait::waitFor(reread.init(), 10000);
        SettingsProvider other(reread.appSettings());
        QCOMPARE(other.property(setting.toUtf8().constData()).toString(), value);
    }

    void clearingThePreferencesAnnouncesTheDefaults() {
        m_settings->setLanguage(QStringLiteral("ar"));
        QSignalSpy changed(m_settings.get(), &SettingsProvider::changed);
        TaskWait::waitFor(m_preferences->clearAll(), 10000);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_settings->language(), QStringLiteral("en"));
        QCOMPARE(AppStrings::translate(QStringLiteral("Home")), QStringLiteral("Home"));
        // Other writers' changes are not settings changes.
        m_preferences->appSettings().setLastDataUpdateMs(12345);
        QCOMPARE(changed.size(), 1);
    }

    void validatePIN_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::newRow("none stored, any text") << ""
                                               << "9999" << true;
        QTest::newRow("none stored, empty text") << ""
                                                 << "" << true;
        QTest::newRow("right PIN") << sha256(QStringLiteral("1234")) << "1234" << true;
        QTest::newRow("wrong PIN") << sha256(QStringLiteral("1234")) << "1235" << false;
        QTest::newRow("empty text against a PIN") << sha256(QStringLiteral("1234")) << "" << false;
        QTest::newRow("upper-case digest never matches")
            << sha256(QStringLiteral("1234")).toUpper() << "1234" << false;
        QTest::newRow("digest of UTF-8 bytes") << sha256(QStringLiteral("٤٥٦")) << "٤٥٦" << true;
    }
    void validatePIN() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        m_settings->setParentalPIN(stored);
        QCOMPARE(m_settings->validatePIN(typed), valid);
    }

    void translate_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ar Home") << "ar"
                                 << "Home"
                                 << "الرئيسية";
        QTest::newRow("ar genre") << "ar"
                                  << "Science Fiction"
                                  << "خيال علمي";
        QTest::newRow("ar English") << "ar"
                                    << "English"
                                    << "أجنبي";
        QTest::newRow("ar maps to itself") << "ar"
                                           << "4K / UHD"
                                           << "4K / UHD";
        QTest::newRow("ar two lines")
            << "ar"
            << "This content is currently unavailable or the server link is broken.\n"
               "Please try again later."
            << "هذا المحتوى غير متاح حالياً أو أن رابط الخادم معطل.\nيرجى المحاولة لاحقاً.";
        QTest::newRow("ar unknown text") << "ar"
                                         << "beIN Sports HD"
                                         << "beIN Sports HD";
        QTest::newRow("ar CANCEL stays") << "ar"
                                         << "CANCEL"
                                         << "CANCEL";
        QTest::newRow("ar key is case-sensitive") << "ar"
                                                  << "home"
                                                  << "home";
        QTest::newRow("ar key is exact") << "ar"
                                         << "Home "
                                         << "Home ";
        QTest::newRow("en") << "en"
                            << "Home"
                            << "Home";
        QTest::newRow("other code") << "fr"
                                    << "Home"
                                    << "Home";
    }
    void translate() {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        m_settings->setLanguage(language);
        QCOMPARE(AppStrings::translate(text), shown);
        QCOMPARE(AppStrings::instance()->tr(text), shown);
    }

    void everyRowOfTheTableIsCompiledIn() {
        const auto rows = translationSource();
        QCOMPARE(rows.size(), 198); // the interface table, with the refresh steps and failure reasons
        m_settings->setLanguage(QStringLiteral("ar"));
        for (const auto &[english, arabic] : rows) {
            QVERIFY2(!arabic.isEmpty(), qPrintable(english));
            QCOMPARE(AppStrings::translate(english), arabic);
        }
    }

    void languageChangeRedrawsTheVisibleScreen() {
        QQuickView view;
        AppStrings::attachEngine(view.engine());
        QQmlComponent component(view.engine());
        component.setData(R"(import QtQuick
Column {
    required property string runtimeText
    Text { objectName: "literal"; text: qsTranslate("AppStrings", "Home") }
    Text { objectName: "runtime"; text: qsTranslate("AppStrings", runtimeText) }
    Text { objectName: "unknown"; text: qsTranslate("AppStrings", "My Channel") }
})",
                          QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("Scene.qml"))));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> scene(component.createWithInitialProperties(
            {{QStringLiteral("runtimeText"), QStringLiteral("Movies")}}));
        QVERIFY2(scene, qPrintable(component.errorString()));
        auto *root = qobject_cast<QQuickItem *>(scene.get());
        root->setParentItem(view.contentItem());
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto text = [&](const char *name) {
            return root->findChild<QQuickItem *>(QLatin1String(name))->property("text").toString();
        };
        QCOMPARE(text("literal"), QStringLiteral("Home"));

        m_settings->setLanguage(QStringLiteral("ar"));
        QCOMPARE(text("literal"), QStringLiteral("الرئيسية"));
        QCOMPARE(text("runtime"), QStringLiteral("أفلام"));
        QCOMPARE(text("unknown"), QStringLiteral("My Channel"));

        m_settings->setLanguage(QStringLiteral("en"));
        QCOMPARE(text("literal"), QStringLiteral("Home"));
        QCOMPARE(text("runtime"), QStringLiteral("Movies"));
    }
};

QTEST_MAIN(SettingsStringsTest)
#include "settings_strings_test.moc"
