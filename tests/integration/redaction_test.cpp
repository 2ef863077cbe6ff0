// Passwords with punctuation or spaces stay out of log lines and on-screen error texts, for an
// account that a later run finds in the keyring (no sign-in in this run).
#include "core/constants/api_constants.h"
#include "core/utils/redaction.h"
#include "presentation/live/catch_up_controller.h"
#include "presentation/playback/external_player_launcher.h"
#include "provider_test.h"
#include "repository_fixture.h"

#include <QRegularExpression>
#include <QTest>
#include <QUrl>

namespace {

// What reached the handler that was in place before the filter.
QStringList g_logged;
void capture(QtMsgType, const QMessageLogContext &, const QString &message) {
    g_logged.append(message);
}

// The password in any form, or the part from its first punctuation on: what a mask that stops at
// that character leaves behind. "" when none is in the text.
QString leakIn(const QString &text, const QString &password) {
    const QString tail = password.mid(password.indexOf(QRegularExpression(QStringLiteral("[^A-Za-z0-9]"))));
    for (const QString &probe : {password, QString::fromLatin1(QUrl::toPercentEncoding(password)), tail,
                                 QString::fromLatin1(QUrl::toPercentEncoding(tail))}) {
        if (text.contains(probe))
            return probe;
    }
    return {};
}

} // namespace

class RedactionTest : public ProviderTest {
    Q_OBJECT

private slots:
    void initTestCase() {
        QCOMPARE(startProvider(), QString());
        QVERIFY(m_provider->addFault(QStringLiteral("scope=player_api&kind=status&status=500")));
        qInstallMessageHandler(capture);
        Redaction::installMessageFilter();
    }

    void passwords_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("slash") << "ab/cd12";
        QTest::newRow("ampersand") << "pa&ss99";
        QTest::newRow("hash") << "x#yz12";
        QTest::newRow("space") << "my pass";
    }

    void passwords() {
        QFETCH(QString, password);
        const QString server = m_provider->url();
        const QString user = QStringLiteral("demo");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("prefs.ini"));
        {
            PreferencesHelper earlier(file);
            wait(earlier.init());
            wait(earlier.accounts().saveCredentials({server, user, password}));
        }
        Redaction::clearSecrets(); // a new run: nothing known until the keyring is read
        PreferencesHelper prefs(file);
        wait(prefs.init());
        IptvCacheDb cache(dir.filePath(QStringLiteral("iptv_cache.db")));
        wait(cache.init());
        XtreamApiService api;
        IptvRepositoryImpl repository(api, prefs.accounts(), prefs.appSettings(), cache);

        QStringList texts;
        for (const QString &address :
             {ApiConstants::fullEpgUrl({server, user, password}, QStringLiteral("42")),
              ApiConstants::liveStreamUrl({server, user, password}, QStringLiteral("42"))}) {
            const QUrl url(address);
            texts << address << url.toString() << url.toString(QUrl::FullyEncoded)
                  << QStringLiteral("Connection error (Host not found): ") + address;
        }
        for (const QString &text : std::as_const(texts)) {
            const QString out = Redaction::redact(text);
            QVERIFY2(leakIn(out, password).isEmpty(), qPrintable(out));
        }

        g_logged.clear();
        for (const QString &text : std::as_const(texts))
            qWarning().noquote() << text;

        // On screen: the catch-up dialog's error after the server's 500, the launcher's message.
        CatchUpController catchUp({&repository, nullptr});
        catchUp.setStreamId(42);
        wait(catchUp.load());
        QVERIFY(catchUp.hasError());
        QVERIFY2(catchUp.error().contains(QStringLiteral("HTTP 500")), qPrintable(catchUp.error()));
        QVERIFY2(leakIn(catchUp.error(), password).isEmpty(), qPrintable(catchUp.error()));
        const QString launchFailure = ExternalPlayerLauncher::failureMessage(
            QStringLiteral("vlc"),
            QStringLiteral("cannot open ") +
                ApiConstants::liveStreamUrl({server, user, password}, QStringLiteral("42")));
        QVERIFY2(leakIn(launchFailure, password).isEmpty(), qPrintable(launchFailure));

        QVERIFY(g_logged.size() > texts.size()); // with the catch-up dialog's own line
        for (const QString &line : std::as_const(g_logged))
            QVERIFY2(leakIn(line, password).isEmpty(), qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(RedactionTest)
#include "redaction_test.moc"
