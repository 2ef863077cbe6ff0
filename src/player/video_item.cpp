/*
 * Draws libmpv's picture into a Qt Quick framebuffer, with the work split over two threads. On the
 * UI thread the item keeps the engine and fit mode, and each engine change asks for a repaint. The
 * next synchronize() on the render thread compares cores and swaps the render context if they
 * differ. From then on libmpv's update callback posts update() to the item, render() draws the
 * frame, and onFrameDrawn() is posted back to count it.
 */
#include "player/video_item.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>

#include <mpv/render_gl.h>

namespace {

// libmpv resolves its OpenGL functions through this while the render context is created, so Qt's
// context must be current on the calling thread. With none current each lookup gives null.
void *getProcAddress(void *, const char *name) {
    QOpenGLContext *gl = QOpenGLContext::currentContext();
    return gl ? reinterpret_cast<void *>(gl->getProcAddress(QByteArray(name))) : nullptr;
}

} // namespace

// Lives on the render thread. synchronize() and the framebuffer creation run while the UI thread
// is blocked, so they may read the item and reach the engine; render() may not.
class VideoRenderer : public QQuickFramebufferObject::Renderer {
public:
    explicit VideoRenderer(VideoItem *item)
        : m_item(item) {}

    // Qt deletes renderers on the render thread with the OpenGL context current, which freeing
    // libmpv's render context needs.
    ~VideoRenderer() override { freeContext(); }

    void synchronize(QQuickFramebufferObject *item) override {
        auto *video = static_cast<VideoItem *>(item);
        MediaPlayerEngine *engine = video->engine();
        std::shared_ptr<mpv_handle> core = engine ? engine->core() : nullptr;
        // Cores are compared rather than engines: an engine that stays set but gives up its core
        // also differs here, and so loses its render context.
        if (core == m_core)
            return;
        freeContext();
        // Assigned after freeContext(), which clears both members.
        m_core = std::move(core);
        m_engine = engine;
        // Before the first framebuffer exists, creation is left to createFramebufferObject(). On a
        // later engine change the framebuffer is already there and Qt does not ask for another, so
        // the context has to be made here.
        if (framebufferObject())
            createContext();
    }

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override {
        // Qt also calls this when the item changes size. The context is then kept, because
        // render() names its target framebuffer anew for each frame.
        if (!m_context)
            createContext();
        return new QOpenGLFramebufferObject(size);
    }

    void render() override {
        QOpenGLFramebufferObject *fbo = framebufferObject();
        // Without an engine, or after a failed creation, the item shows opaque black instead of
        // undefined framebuffer contents.
        if (!m_context) {
            QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        // Qt may repaint without a new video frame. The picture is then drawn again, but the item
        // is told nothing, so framesDrawn counts video frames and not repaints.
        const bool newFrame = mpv_render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME;
        // The last 0 tells libmpv that the framebuffer's internal format is unknown.
        mpv_opengl_fbo target{int(fbo->handle()), fbo->width(), fbo->height(), 0};
        int flipY = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(m_context, params);
        // libmpv leaves its own bindings and state in the shared OpenGL context; the scene graph
        // would draw wrongly with them.
        QQuickOpenGLUtils::resetOpenGLState();
        if (newFrame)
            postToItem(m_item, [](VideoItem *item) { item->onFrameDrawn(); });
    }

private:
    // Queued on the application object, which lives on the UI thread, because the item may already
    // be gone when this is called. The QPointer is tested on the thread that destroys the item, so
    // it cannot vanish between the test and the call.
    template <typename F> static void postToItem(const QPointer<VideoItem> &item, F f) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [item, f] {
                if (item)
                    f(item.data());
            },
            Qt::QueuedConnection);
    }

    // Any libmpv thread: the item is only touched on the UI thread, and only if it still exists.
    static void onUpdate(void *ctx) {
        postToItem(static_cast<VideoRenderer *>(ctx)->m_item, [](VideoItem *item) { item->update(); });
    }

    void createContext() {
        if (m_context || !m_core)
            return;
        mpv_opengl_init_params gl{getProcAddress, nullptr};
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
            {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (const int rc = mpv_render_context_create(&m_context, m_core.get(), params); rc < 0) {
            qWarning("libmpv render context: %s", mpv_error_string(rc));
            // A null context keeps render() on its black path and lets createFramebufferObject()
            // try again.
            m_context = nullptr;
            return;
        }
        mpv_render_context_set_update_callback(m_context, &VideoRenderer::onUpdate, this);
        // Queued, because this runs on the render thread and the engine must change its state on
        // its own thread.
        if (m_engine)
            QMetaObject::invokeMethod(m_engine, "setRenderContextAttached", Qt::QueuedConnection,
                                      Q_ARG(bool, true));
    }

    // Frees the render context before this renderer's share of the core is released: the core
    // must never be destroyed while a render context uses it.
    void freeContext() {
        if (m_context) {
            mpv_render_context_free(m_context);
            m_context = nullptr;
            if (m_engine)
                QMetaObject::invokeMethod(m_engine, "setRenderContextAttached", Qt::QueuedConnection,
                                          Q_ARG(bool, false));
        }
        m_core.reset();
        m_engine.clear();
    }

    const QPointer<VideoItem> m_item;
    QPointer<MediaPlayerEngine> m_engine;
    std::shared_ptr<mpv_handle> m_core;
    mpv_render_context *m_context = nullptr;
};

VideoItem::VideoItem(QQuickItem *parent)
    : QQuickFramebufferObject(parent) {}

VideoItem::~VideoItem() = default;

void VideoItem::setEngine(MediaPlayerEngine *engine) {
    if (engine == m_engine)
        return;
    // Without this a former engine would go on causing repaints when it is disposed or destroyed.
    if (m_engine)
        disconnect(m_engine, nullptr, this, nullptr);
    m_engine = engine;
    if (m_engine) {
        // The mode may have been chosen while no engine was set, so a new engine is given the one
        // kept here.
        m_engine->setFitMode(m_fitMode);
        // A disposed or destroyed engine lets the renderer free its context at the next frame.
        connect(m_engine, &MediaPlayerEngine::disposed, this, &QQuickItem::update);
        connect(m_engine, &QObject::destroyed, this, &QQuickItem::update);
    }
    // Needed for a null engine too: only a new frame reaches synchronize(), which frees the old
    // context.
    update();
    Q_EMIT engineChanged();
}

void VideoItem::setFitMode(MediaPlayerEngine::FitMode mode) {
    if (mode == m_fitMode)
        return;
    m_fitMode = mode;
    if (m_engine)
        m_engine->setFitMode(mode);
    Q_EMIT fitModeChanged();
}

QQuickFramebufferObject::Renderer *VideoItem::createRenderer() const {
    return new VideoRenderer(const_cast<VideoItem *>(this));
}

// Counts before the signal, so a handler of frameDrawn() reads the new number.
void VideoItem::onFrameDrawn() {
    ++m_framesDrawn;
    Q_EMIT frameDrawn();
}
