#include "presentation/playback/address_fallback.h"

#include <algorithm>

namespace {

const QStringList kExtensions = {QStringLiteral("mkv"), QStringLiteral("mp4"), QStringLiteral("avi"),
                                 QStringLiteral("m3u8"), QStringLiteral("ts")};
const QStringList kFormatChain = {QStringLiteral("HLS"), QStringLiteral("MPEG-TS"), QStringLiteral("RAW")};

} // namespace

QStringList AddressFallback::variantsOf(const QString &url) {
    QStringList urls{url};
    if (url.contains(QLatin1Char('?')))
        return urls;
    const qsizetype dot = url.lastIndexOf(QLatin1Char('.'));
    // No extension to replace (no dot, or more than four characters after the last one, as in a
    // host name followed by a path): the extensions are appended to the whole address.
    const bool append = dot < 0 || url.size() - dot > 5;
    const QString stem = append ? url : url.left(dot);
    for (const QString &extension : kExtensions) {
        const QString variant = stem + QLatin1Char('.') + extension;
        if (!urls.contains(variant))
            urls.append(variant);
    }
    return urls;
}

QString AddressFallback::formatOf(const QString &url) {
    if (url.endsWith(QLatin1String(".m3u8")))
        return kFormatChain[0];
    if (url.endsWith(QLatin1String(".ts")))
        return kFormatChain[1];
    return kFormatChain[2];
}

void AddressFallback::reset(const QStringList &candidates) {
    m_candidates = candidates;
    m_index = 0;
}

bool AddressFallback::advance() {
    ++m_index;
    return hasCurrent();
}

QString AddressFallback::formatsTried() const {
    return QStringList(kFormatChain.mid(0, std::min(m_candidates.size(), kFormatChain.size())))
        .join(QStringLiteral(" \u2192 "));
}
