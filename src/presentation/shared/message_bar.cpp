/*
 * Shows one message at a time and hides it when a single-shot timer runs out; a newer message
 * replaces the old one and restarts the time.
 */
#include "presentation/shared/message_bar.h"

MessageBar::MessageBar(QObject *parent)
    : QObject(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &MessageBar::hide);
}

void MessageBar::show(const QString &text, const QColor &background, int durationMs) {
    m_floating = false;
    m_text = text;
    m_background = background;
    m_shown = true;
    m_timer.start(durationMs);
    emit changed();
}

void MessageBar::showFloating(const QString &text, const QColor &background, int durationMs) {
    show(text, background, durationMs);
    // Set after show(), because show() clears the flag.
    m_floating = true;
    emit changed();
}

void MessageBar::hide() {
    m_timer.stop();
    if (!m_shown)
        return;
    m_shown = false;
    emit changed();
}
