#pragma once

#include <QString>
#include <exception>

// The text of a caught failure for a log line: the message of an AppError, what() of another
// exception, else "unknown error". Callers redact it (Redaction::redact) before logging it.
QString errorText(std::exception_ptr error);
