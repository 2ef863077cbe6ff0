#include "core/utils/redaction.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include <cstdio>

namespace Redaction {
namespace {
const QString kMask = QStringLiteral("***");

QMutex &secretsMutex()
{
    static QMutex mutex;
    return mutex;
}
QSet<QString> &secrets()
{
    static QSet<QString> set;
    return set;
}

QtMessageHandler s_previousHandler = nullptr;
bool s_installed = false;

void filteredHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString clean = redact(message);
    if (s_previousHandler) {
        s_previousHandler(type, context, clean);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, clean)));
    std::fflush(stderr);
}
} // namespace

QString redact(const QString &text)
{
    static const QRegularExpression queryPassword(QStringLiteral("([?&]password=)[^&#\\s\"']*"),
                                                  QRegularExpression::CaseInsensitiveOption);
    // /live/USER/PASS/..., /movie/..., /series/..., /timeshift/...
    static const QRegularExpression streamPath(
        QStringLiteral("(/(?:live|movie|series|timeshift)/[^/\\s]*/)[^/\\s]+(?=/)"));
    QString out = text;
    out.replace(queryPassword, QStringLiteral("\\1") + kMask);
    out.replace(streamPath, QStringLiteral("\\1") + kMask);
    QMutexLocker lock(&secretsMutex());
    for (const QString &secret : std::as_const(secrets()))
        out.replace(secret, kMask);
    return out;
}

void addSecret(const QString &secret)
{
    if (secret.size() < 3)
        return;
    QMutexLocker lock(&secretsMutex());
    secrets().insert(secret);
}

void clearSecrets()
{
    QMutexLocker lock(&secretsMutex());
    secrets().clear();
}

void installMessageFilter()
{
    if (s_installed)
        return;
    s_installed = true;
    s_previousHandler = qInstallMessageHandler(filteredHandler);
}

} // namespace Redaction
