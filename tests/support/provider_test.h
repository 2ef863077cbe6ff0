// What the tests against the demo provider share: one provider on loopback for the test class,
// started from its initTestCase:
//
//   void initTestCase() { QCOMPARE(startProvider(), QString()); }
//   void init() { QVERIFY(m_provider->resetFaults()); }
#pragma once

#include "demo_provider.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class ProviderTest : public QObject {
protected:
    // Empty when the provider runs; otherwise why not.
    QString startProvider(const QStringList &arguments = {}) {
        m_provider = std::make_unique<DemoProvider>(arguments);
        return m_provider->isRunning() ? QString() : m_provider->errorString();
    }

    std::unique_ptr<DemoProvider> m_provider;
};
