#pragma once

#include "core/account/account.h"

#include <QString>

// Stream addresses as ApiConstants builds them (server/live/USER/PASS/ID.ext, /movie/…, /series/…,
// server/timeshift/USER/PASS/MINUTES/START/ID.ts) in a form that can be kept on disk: without the
// user and password. Text-level on purpose: addresses kept by earlier versions hold the password
// verbatim, so it may hold "/", "?", "#", "&" or spaces, and a URL parser would misread it.
namespace StreamAddress {

// The address with the user and password segments removed (server/movie/ID.ext) and any "username"
// or "password" member of its query dropped; the rest of the text is kept as it is. The first of
// live, movie, series and timeshift in the path that is followed by enough segments marks the kind;
// everything between it and the id (or, for timeshift, the minutes) is taken as credentials, so a
// password with "/" in it goes as a whole. Text with no such shape only loses its query members.
// Applying it twice changes nothing.
QString withoutCredentials(const QString &address);

// The playable address of a stream kept in the form above, for the given account: server, kind,
// user and password encoded as ApiConstants encodes them, then what followed the kind. An address that still
// holds credentials is stripped first; text that is no stream address comes back unchanged.
QString forAccount(const QString &stored, const Account &account);

} // namespace StreamAddress
