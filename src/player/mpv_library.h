#pragma once

#include <QString>

// libmpv is opened with the first call into it rather than when the program starts: its
// dependencies (ffmpeg and some two hundred libraries behind it) took longer to load and relocate
// than a whole Qt Quick window takes to show. The libmpv functions the player calls are defined in
// mpv_library.cpp and forward to the library once it is open; the program does not link it.
namespace MpvLibrary {

// Opens libmpv if not yet open (any thread; the first caller does the work, the others wait).
// Empty when it is open, else why it could not be (then mpv_create() gives null).
QString load();

} // namespace MpvLibrary
