#include "core/utils/redaction.h"

#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>

#include <cstdio>

namespace Redaction {
namespace {
const QString kMask = QStringLiteral("***");

QMutex &secretsMutex() {
    static QMutex mutex;
    return mutex;
}
// Longest first, so that no shorter secret breaks up a longer one that holds it.
QStringList &secrets() {
    static QStringList list;
    return list;
}

QtMessageHandler s_previousHandler = nullptr;
bool s_installed = false;

void filteredHandler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    const QString clean = redact(message);
    if (s_previousHandler) {
        s_previousHandler(type, context, clean);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, clean)));
    std::fflush(stderr);
}
} // namespace

QString redact(const QString &text) {
    static const QRegularExpression queryPassword(QStringLiteral("([?&]password=)[^&#\\s\"']*"),
                                                  QRegularExpression::CaseInsensitiveOption);
    // /live/USER/PASS/..., /movie/..., /series/..., /timeshift/...
    static const QRegularExpression streamPath(
        QStringLiteral("(/(?:live|movie|series|timeshift)/[^/\\s]*/)[^/\\s]+(?=/)"));
    QString out = text;
    // Known passwords first: the patterns stop at "/", "&", "#" or a space, and a password cut in
    // two by them would no longer be found whole.
    {
        QMutexLocker lock(&secretsMutex());
        for (const QString &secret : std::as_const(secrets()))
            out.replace(secret, kMask);
    }
    out.replace(queryPassword, QStringLiteral("\\1") + kMask);
    out.replace(streamPath, QStringLiteral("\\1") + kMask);
    return out;
}

void addSecret(const QString &secret) {
    if (secret.size() < 3)
        return;
    // As written, fully percent-encoded, as QUrl writes it inside an address (only what must be
    // encoded), and as a form value (spaces as "+").
    const QStringList forms{secret, QString::fromLatin1(QUrl::toPercentEncoding(secret)),
                            QString::fromLatin1(QUrl::toPercentEncoding(secret, "!$&'()*+,;=:@/?#")),
                            QString::fromLatin1(QUrl::toPercentEncoding(secret, "!$&'()*,;=:@/?#"))
                                .replace(QStringLiteral("%20"), QStringLiteral("+"))};
    QMutexLocker lock(&secretsMutex());
    QStringList &list = secrets();
    for (const QString &form : forms) {
        if (!list.contains(form))
            list.append(form);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

void clearSecrets() {
    QMutexLocker lock(&secretsMutex());
    secrets().clear();
}

void installMessageFilter() {
    if (s_installed)
        return;
    s_installed = true;
    s_previousHandler = qInstallMessageHandler(filteredHandler);
}

} // namespace Redaction
