#pragma once

#include <QString>

// Removes credentials from any text that may hold a server address with the user name and
// password (request and stream addresses, error texts) before it reaches a log line or the screen.
namespace Redaction {
QString redact(const QString &text);

// Passwords known at run time are removed wherever they appear, as written and percent-encoded,
// before the address forms are masked. Empty and very short values are ignored (they would blank
// out ordinary text).
void addSecret(const QString &secret);
void clearSecrets();

// Routes every Qt log message through redact(); installed once at start-up.
void installMessageFilter();
} // namespace Redaction
