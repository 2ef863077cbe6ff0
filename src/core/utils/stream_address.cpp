#include "core/utils/stream_address.h"

#include "core/constants/api_constants.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace StreamAddress {
namespace {

bool isKind(QStringView segment) {
    return segment == u"live" || segment == u"movie" || segment == u"series" || segment == u"timeshift";
}

// The segments after the credentials: the id, or for timeshift the minutes, the start and the id.
qsizetype tailOf(QStringView kind) {
    return kind == u"timeshift" ? 3 : 1;
}

// Where the path begins: after the scheme and the host, or at 0 for text without a scheme.
qsizetype pathStart(QStringView address) {
    const qsizetype scheme = address.indexOf(u"://");
    if (scheme < 0)
        return 0;
    const qsizetype slash = address.indexOf(u'/', scheme + 3);
    return slash < 0 ? address.size() : slash;
}

// "user:pass@" in front of the host goes as well.
QString withoutUserInfo(QStringView front) {
    const qsizetype scheme = front.indexOf(u"://");
    const qsizetype at = front.lastIndexOf(u'@');
    if (scheme < 0 || at < scheme)
        return front.toString();
    return front.left(scheme + 3).toString() + front.mid(at + 1).toString();
}

// The path without the segments between its kind and the tail; none when no kind in it is
// followed by a user, a password and the tail.
std::optional<QString> strippedPath(QStringView path) {
    const QList<QStringView> segments = path.split(u'/');
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (!isKind(segments[i]))
            continue;
        const qsizetype tail = tailOf(segments[i]);
        if (segments.size() - 1 - i < 2 + tail)
            continue;
        QStringList kept;
        for (qsizetype j = 0; j <= i; ++j)
            kept.append(segments[j].toString());
        for (qsizetype j = segments.size() - tail; j < segments.size(); ++j)
            kept.append(segments[j].toString());
        return kept.join(u'/');
    }
    return std::nullopt;
}

// "?" and the members other than username and password; "" when none is left. A value holding "&"
// spills into members without "=", which go with the member they came from.
QString queryWithout(QStringView query) {
    QStringList kept;
    bool dropping = false;
    for (const QStringView member : query.split(u'&')) {
        const qsizetype equals = member.indexOf(u'=');
        if (equals < 0 && dropping)
            continue;
        const QStringView name = equals < 0 ? member : member.left(equals);
        dropping = name.compare(u"username", Qt::CaseInsensitive) == 0 ||
                   name.compare(u"password", Qt::CaseInsensitive) == 0;
        if (!dropping)
            kept.append(member.toString());
    }
    return kept.isEmpty() ? QString() : QLatin1Char('?') + kept.join(u'&');
}

} // namespace

QString withoutCredentials(const QString &address) {
    const QStringView text(address);
    const qsizetype start = pathStart(text);
    const QStringView rest = text.mid(start);
    QString out;
    // A "?" normally starts the query; one that sits inside the password does not, and then the
    // path only takes its shape with the "?" in it.
    const qsizetype mark = rest.indexOf(u'?');
    std::optional<QString> path;
    if (mark >= 0 && (path = strippedPath(rest.left(mark))))
        out = *path + rest.mid(mark).toString();
    else if ((path = strippedPath(rest)))
        out = *path;
    else
        out = rest.toString();
    const qsizetype query = out.indexOf(u'?');
    if (query >= 0)
        out = out.left(query) + queryWithout(QStringView(out).mid(query + 1));
    return withoutUserInfo(text.left(start)) + out;
}

QString forAccount(const QString &stored, const Account &account) {
    const QString plain = withoutCredentials(stored);
    const QStringView rest = QStringView(plain).mid(pathStart(plain));
    const qsizetype mark = rest.indexOf(u'?');
    const QList<QStringView> segments = (mark < 0 ? rest : rest.left(mark)).split(u'/');
    const qsizetype count = segments.size();
    qsizetype kind = -1;
    if (count >= 2 && isKind(segments[count - 2]) && tailOf(segments[count - 2]) == 1)
        kind = count - 2;
    else if (count >= 4 && isKind(segments[count - 4]) && tailOf(segments[count - 4]) == 3)
        kind = count - 4;
    if (kind < 0)
        return stored;
    QString out = ApiConstants::streamBase(account, segments[kind]);
    for (qsizetype j = kind + 1; j < count; ++j)
        out += (j == kind + 1 ? QString() : QStringLiteral("/")) + segments[j].toString();
    if (mark >= 0)
        out += rest.mid(mark);
    return out;
}

} // namespace StreamAddress
