// A screen's argument as the route table reads it: the input is a route path, a line break and the
// argument as JSON (records and maps the screens pass on, built from the catalogue's texts) or, when
// it is no JSON, as a text (a search filter, a trailer address).
#include "fuzz_support.h"

#include "presentation/navigation/app_router.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input = Fuzz::bytes(data, size);
    const qsizetype lineEnd = input.indexOf('\n');
    const QString path = QString::fromUtf8(lineEnd < 0 ? input : input.left(lineEnd));
    const QByteArray rest = lineEnd < 0 ? QByteArray() : input.mid(lineEnd + 1);

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(rest, &error);
    const QVariant argument =
        error.error == QJsonParseError::NoError ? document.toVariant() : QVariant(QString::fromUtf8(rest));

    const std::optional<RouteArguments> arguments = AppRouter::readArguments(path, argument);
    if (!arguments)
        return 0;
    const QVariantMap properties = arguments->toProperties(path);
    // The movie screen reads its record back from the map it is given.
    if (arguments->movie) {
        const QVariant movie = properties.value(QStringLiteral("movie"));
        FUZZ_CHECK_EQUAL(AppRouter::readArguments(path, movie)->movie, arguments->movie, QString());
    }

    static AppRouter router(nullptr);
    const int answer = router.navigate(AppRouter::Operation::Replace, path, argument);
    FUZZ_CHECK_EQUAL(answer == 0, AppRouter::route(path).has_value(), path);
    return 0;
}
