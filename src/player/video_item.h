#pragma once

#include "player/media_player_engine.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

// Draws the picture of one MediaPlayerEngine. The libmpv render context lives on the scene-graph
// render thread: it is created there once the item has a framebuffer and an engine, and freed
// there, before the engine's core is destroyed (the renderer holds a share of the core).
class VideoItem : public QQuickFramebufferObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MediaPlayerEngine *engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(MediaPlayerEngine::FitMode fitMode READ fitMode WRITE setFitMode NOTIFY fitModeChanged)
    Q_PROPERTY(int framesDrawn READ framesDrawn NOTIFY frameDrawn)

public:
    explicit VideoItem(QQuickItem *parent = nullptr);
    ~VideoItem() override;

    MediaPlayerEngine *engine() const { return m_engine; }
    void setEngine(MediaPlayerEngine *engine);
    // Chosen by the screen; applied to the engine the item shows.
    MediaPlayerEngine::FitMode fitMode() const { return m_fitMode; }
    void setFitMode(MediaPlayerEngine::FitMode mode);
    // Video frames drawn since the item was created.
    int framesDrawn() const { return m_framesDrawn; }

    Renderer *createRenderer() const override;

Q_SIGNALS:
    void engineChanged();
    void fitModeChanged();
    // A new video frame reached the framebuffer (sent on the UI thread).
    void frameDrawn();

private:
    friend class VideoRenderer;
    void onFrameDrawn();

    QPointer<MediaPlayerEngine> m_engine;
    MediaPlayerEngine::FitMode m_fitMode = MediaPlayerEngine::FitMode::Contain;
    int m_framesDrawn = 0;
};
