/*
 * Stands in for linking against libmpv: it defines the C functions declared in mpv's headers
 * itself and passes their calls to the real library, opened at run time. The first call to any
 * forwarder or to load() opens the library once and looks up every listed function; the outcome
 * then stays fixed for the life of the process. Callers use the ordinary mpv API, and a missing or
 * incomplete library shows up as a null core from mpv_create and a text from load(). A core or
 * render context must therefore come first, since the other forwarders call their pointer without
 * checking it.
 */
#include "player/mpv_library.h"

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <dlfcn.h>

namespace {

// Every libmpv function the player and its tests use; one forwarder each below.
#define VELOMAR_MPV_FUNCTIONS(X)                                                                             \
    X(mpv_create)                                                                                            \
    X(mpv_initialize)                                                                                        \
    X(mpv_terminate_destroy)                                                                                 \
    X(mpv_error_string)                                                                                      \
    X(mpv_set_option)                                                                                        \
    X(mpv_set_option_string)                                                                                 \
    X(mpv_set_property_async)                                                                                \
    X(mpv_observe_property)                                                                                  \
    X(mpv_command_async)                                                                                     \
    X(mpv_request_log_messages)                                                                              \
    X(mpv_set_wakeup_callback)                                                                               \
    X(mpv_wait_event)                                                                                        \
    X(mpv_get_property_string)                                                                               \
    X(mpv_free)                                                                                              \
    X(mpv_render_context_create)                                                                             \
    X(mpv_render_context_free)                                                                               \
    X(mpv_render_context_render)                                                                             \
    X(mpv_render_context_set_update_callback)                                                                \
    X(mpv_render_context_update)

// One pointer per listed function, plus the outcome of loading. An empty error means that all
// pointers are set; otherwise some or all may be null, and none should be called.
struct Library {
// The type comes from mpv's own declaration, so a pointer can't drift from the header's signature.
// The :: is needed because the member has the same name as the function.
#define VELOMAR_MPV_POINTER(name) decltype(&::name) name = nullptr;
    VELOMAR_MPV_FUNCTIONS(VELOMAR_MPV_POINTER)
#undef VELOMAR_MPV_POINTER
    QString error;

    Library() {
        // RTLD_NOW makes unresolved symbols fail here, where the error can be reported, and not in
        // the middle of playback. RTLD_LOCAL keeps the library's names, which are the same as the
        // forwarders', out of the lookup for other libraries.
        void *handle = dlopen(VELOMAR_MPV_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // Read straight after the failure, as a later dl call may replace or clear the
            // message. All the pointers stay null.
            error = QString::fromLocal8Bit(dlerror());
            return;
        }
        // Looked up in the library itself: never one of the forwarders below.
#define VELOMAR_MPV_RESOLVE(name)                                                                            \
    name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                                        \
    if (!name)                                                                                               \
        error = QStringLiteral("%1 lacks %2").arg(QStringLiteral(VELOMAR_MPV_SONAME), QStringLiteral(#name));
        // A missing function doesn't stop the loop, and each one overwrites the text, so the error
        // names the last one missing. If only mpv_free and mpv_render_context_update are absent,
        // it ends in "lacks mpv_render_context_update".
        VELOMAR_MPV_FUNCTIONS(VELOMAR_MPV_RESOLVE)
#undef VELOMAR_MPV_RESOLVE
        // Kept open for the program's life: libmpv's threads may outlive any one player.
    }
};

const Library &library() {
    // A failed load is kept as well: later calls get the same error and don't try again.
    static const Library opened; // thread-safe, once
    return opened;
}

} // namespace

namespace MpvLibrary {
// Empty when libmpv is usable, otherwise the reason it isn't. It can be called before any core
// exists, and doing so opens the library.
QString load() {
    return library().error;
}
} // namespace MpvLibrary

extern "C" {

// The two callable without a core answer even when the library could not be opened.
mpv_handle *mpv_create(void) {
    const Library &lib = library();
    // Testing the error and not the pointer also turns down a library that lacks some other
    // function, so no core exists whose later calls could hit a null pointer. The call goes
    // through the member pointer and doesn't recurse into this forwarder.
    return lib.error.isEmpty() ? lib.mpv_create() : nullptr;
}

const char *mpv_error_string(int error) {
    const Library &lib = library();
    // The fallback is a literal, so the caller has nothing to free in either case.
    return lib.error.isEmpty() ? lib.mpv_error_string(error) : "libmpv is not available";
}

// The rest are only reached with a core or a render context, which only a loaded library gives.
int mpv_initialize(mpv_handle *ctx) {
    return library().mpv_initialize(ctx);
}
// Ends the core only; the library stays open and a new core can be created afterwards.
void mpv_terminate_destroy(mpv_handle *ctx) {
    library().mpv_terminate_destroy(ctx);
}
int mpv_set_option(mpv_handle *ctx, const char *name, mpv_format format, void *data) {
    return library().mpv_set_option(ctx, name, format, data);
}
int mpv_set_option_string(mpv_handle *ctx, const char *name, const char *data) {
    return library().mpv_set_option_string(ctx, name, data);
}
int mpv_set_property_async(mpv_handle *ctx, uint64_t reply_userdata, const char *name, mpv_format format,
                           void *data) {
    return library().mpv_set_property_async(ctx, reply_userdata, name, format, data);
}
int mpv_observe_property(mpv_handle *mpv, uint64_t reply_userdata, const char *name, mpv_format format) {
    return library().mpv_observe_property(mpv, reply_userdata, name, format);
}
int mpv_command_async(mpv_handle *ctx, uint64_t reply_userdata, const char **args) {
    return library().mpv_command_async(ctx, reply_userdata, args);
}
int mpv_request_log_messages(mpv_handle *ctx, const char *min_level) {
    return library().mpv_request_log_messages(ctx, min_level);
}
void mpv_set_wakeup_callback(mpv_handle *ctx, void (*cb)(void *d), void *d) {
    library().mpv_set_wakeup_callback(ctx, cb, d);
}
mpv_event *mpv_wait_event(mpv_handle *ctx, double timeout) {
    return library().mpv_wait_event(ctx, timeout);
}
char *mpv_get_property_string(mpv_handle *ctx, const char *name) {
    return library().mpv_get_property_string(ctx, name);
}
// Strings from mpv_get_property_string must come back here, so that the library that allocated
// them also releases them.
void mpv_free(void *data) {
    library().mpv_free(data);
}
int mpv_render_context_create(mpv_render_context **res, mpv_handle *mpv, mpv_render_param *params) {
    return library().mpv_render_context_create(res, mpv, params);
}
void mpv_render_context_free(mpv_render_context *ctx) {
    library().mpv_render_context_free(ctx);
}
int mpv_render_context_render(mpv_render_context *ctx, mpv_render_param *params) {
    return library().mpv_render_context_render(ctx, params);
}
void mpv_render_context_set_update_callback(mpv_render_context *ctx, mpv_render_update_fn callback,
                                            void *callback_ctx) {
    library().mpv_render_context_set_update_callback(ctx, callback, callback_ctx);
}
uint64_t mpv_render_context_update(mpv_render_context *ctx) {
    return library().mpv_render_context_update(ctx);
}

} // extern "C"
