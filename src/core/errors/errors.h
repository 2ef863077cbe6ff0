#pragma once

#include <QString>
#include <stdexcept>

// The typed errors of the service client and the cache. They pass through the repository; state
// holders catch them, log them (credentials removed) and turn them into state.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A JSON value of the wrong type or shape: a strict field, a nested object, a list element.
class TypeError : public AppError {
public:
    using AppError::AppError;
};

// A body or stored text that is not valid JSON.
class FormatError : public AppError {
public:
    using AppError::AppError;
};

// The provider no longer serves the account (expired, disabled, credentials refused). The message is
// the text for people, in English, as the interface strings key it.
class AccountRefusedError : public AppError {
public:
    using AppError::AppError;
};

// A statement or transaction of the catalogue cache that SQLite refused. code: SQLite's primary
// result code (SQLITE_CORRUPT, SQLITE_FULL, …), 0 when not known.
class DatabaseError : public AppError {
public:
    explicit DatabaseError(const QString &message, int code = 0)
        : AppError(message)
        , m_code(code) {}
    int code() const { return m_code; }
    bool isDamage() const { return m_code == 11 || m_code == 26; } // SQLITE_CORRUPT, SQLITE_NOTADB
    bool isDiskFull() const { return m_code == 13; }               // SQLITE_FULL

private:
    int m_code = 0;
};

class HttpError : public AppError {
public:
    // DeadlineExceeded: the whole request outlasted its deadline while the server kept sending.
    // TooLarge: the reply's body, announced or received, is over the client's limit.
    enum class Kind {
        ConnectTimeout,
        SendTimeout,
        ReceiveTimeout,
        DeadlineExceeded,
        BadResponse,
        TooManyRedirects,
        TooLarge,
        Connection,
        Cancelled
    };

    HttpError(Kind kind, const QString &message, int status = 0)
        : AppError(message)
        , m_kind(kind)
        , m_status(status) {}
    Kind kind() const { return m_kind; }
    int status() const { return m_status; } // the HTTP status for BadResponse, else 0
    bool isTimeout() const {
        return m_kind == Kind::ConnectTimeout || m_kind == Kind::ReceiveTimeout ||
               m_kind == Kind::DeadlineExceeded;
    }
    // For a BadResponse: the seconds a Retry-After header asked to wait, -1 when none was given.
    int retryAfterSeconds() const { return m_retryAfterSeconds; }
    void setRetryAfterSeconds(int seconds) { m_retryAfterSeconds = seconds; }

private:
    Kind m_kind;
    int m_status;
    int m_retryAfterSeconds = -1;
};
