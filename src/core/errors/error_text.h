#pragma once

#include <QString>
#include <exception>

// The text of a caught failure for a log line: the message of an AppError, what() of another
// exception, else "unknown error". Callers redact it (Redaction::redact) before logging it.
QString errorText(std::exception_ptr error);

// The same failure for people, translated, without addresses or credentials: what went wrong as a
// user can act on it (the server cannot be reached, did not answer in time, answered with an
// error status, sent something unreadable; the local cache failed).
QString userErrorText(std::exception_ptr error);
