/*
 * Runs the start-up steps in order, database, locale, then media engine probe, expecting empty
 * results from database and probe.
 */
#include "app/platform_init.h"

#include <QTest>

class PlatformInitTest : public QObject {
    Q_OBJECT
private slots:
    void enginesStart() {
        QCOMPARE(PlatformInit::initDesktopDatabase(), QString());
        PlatformInit::useMediaEngineLocale();
        QCOMPARE(PlatformInit::probeMediaEngine(), QString());
    }
};

QTEST_GUILESS_MAIN(PlatformInitTest)
#include "platform_init_test.moc"
