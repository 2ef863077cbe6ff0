/*
 * Turns a captured exception into text by rethrowing it and letting the catch clauses choose by
 * type. Both functions need a non-null exception_ptr, as rethrowing a null one is undefined.
 */
#include "core/errors/error_text.h"

#include "core/constants/app_strings.h"
#include "core/errors/errors.h"

QString errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const AppError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString userErrorText(std::exception_ptr error) {
    const auto text = [](const char *english) { return AppStrings::translate(QString::fromLatin1(english)); };
    try {
        // The first matching clause wins, so the derived types must stand before their base
        // AppError, which is left with the others, such as TypeError and FormatError.
        std::rethrow_exception(error);
    } catch (const HttpError &e) {
        // isTimeout() does not include SendTimeout, hence the second test.
        if (e.isTimeout() || e.kind() == HttpError::Kind::SendTimeout)
            return text("the server did not answer in time");
        switch (e.kind()) {
        case HttpError::Kind::Connection:
            return text("the server cannot be reached");
        case HttpError::Kind::BadResponse:
            // The number is added after translation so that the lookup key stays constant; status
            // 503 ends the text in "(HTTP 503)".
            return text("the server answered with an error") + QStringLiteral(" (HTTP %1)").arg(e.status());
        case HttpError::Kind::TooManyRedirects:
            return text("too many redirects");
        case HttpError::Kind::TooLarge:
            return text("the server's answer is too large");
        case HttpError::Kind::Cancelled:
            return text("cancelled");
        default:
            return text("the server did not answer in time");
        }
    } catch (const AccountRefusedError &e) {
        // This message is itself the English key, so it is translated directly.
        return AppStrings::translate(e.message());
    } catch (const DatabaseError &e) {
        if (e.isDiskFull())
            return text("Not enough disk space to save the catalogue");
        return text("the local cache could not be written");
    } catch (const AppError &) {
        return text("the server's answer could not be read");
    } catch (...) {
        return text("unexpected error");
    }
}
