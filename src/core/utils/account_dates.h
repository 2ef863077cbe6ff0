#pragma once

#include <QString>
#include <QTimeZone>
#include <optional>

namespace AccountDates {

// An account date as the server sends it (seconds since 1970 UTC, as text) for people: dd/MM/yyyy
// in the given zone; "--" for none, "" or "--"; any other text that is not a whole number unchanged.
QString format(const std::optional<QString> &seconds, const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace AccountDates
