/*
 * Turns a trailer address into a playing stream. open() extracts the video id, play() awaits the
 * resolver and hands the stream to the engine, and the engine's signals then update the state QML
 * reads. A non-empty m_errorText also serves as the failed state, in which togglePause() does
 * nothing. Once m_closed is set, open() and the playback controls have no effect.
 */
#include "presentation/trailer/trailer_controller.h"

#include "core/constants/app_strings.h"
#include "core/errors/errors.h"
#include "core/utils/log_categories.h"
#include "presentation/shared/controller_services.h"

#include <QPointer>
#include <QRegularExpression>

TrailerController::TrailerController(QObject *parent)
    : TrailerController(ControllerServices<TrailerController>::get(), parent) {}

TrailerController::TrailerController(Services services, QObject *parent)
    : QObject(parent)
    , m_resolver(services.resolver)
    , m_engine(new MediaPlayerEngine(services.engine, this)) {
    connect(m_engine, &MediaPlayerEngine::playingChanged, this, [this](bool playing) {
        if (m_closed)
            return;
        m_isPlaying = playing;
        // Only a report of playing ends the loading state; a pause report, or one that comes after
        // an error, leaves it alone.
        if (playing && m_isLoading && m_errorText.isEmpty())
            m_isLoading = false;
        emit changed();
    });
    connect(m_engine, &MediaPlayerEngine::errorOccurred, this, [this](const QString &message) {
        // An engine error does not replace an error text already shown.
        if (!m_closed && m_errorText.isEmpty())
            fail(message);
    });
    connect(m_engine, &MediaPlayerEngine::positionChanged, this, [this](double seconds) {
        m_position = seconds;
        emit positionChanged();
    });
    connect(m_engine, &MediaPlayerEngine::durationChanged, this, [this](double seconds) {
        m_duration = seconds;
        emit positionChanged();
    });
}

TrailerController::~TrailerController() {
    // Does nothing if the screen has closed already. The engine is a child of this object, so it
    // still exists here and is deleted later by QObject's destructor.
    close();
}

QString TrailerController::extractVideoId(const QString &url) {
    static const QRegularExpression pattern(
        QStringLiteral("(?:https?://)?(?:www\\.)?(?:youtube\\.com/(?:[^/\\s]+/\\S+/|(?:v|e(?:mbed)?)/"
                       "|\\S*?[?&]v=)|youtu\\.be/)"
                       "([a-zA-Z0-9_-]{11})"));
    const QString text = url.trimmed();
    if (const QRegularExpressionMatch match = pattern.match(text); match.hasMatch())
        return match.captured(1);
    // Fallback for texts the pattern does not match: what lies between `start` and `end`, or up to
    // the end of the text. `start` must be present, which each use below checks first.
    // "watch?v=short&t=5" gives "short".
    auto between = [&](const QString &start, QChar end) {
        const qsizetype from = text.indexOf(start) + start.size();
        const qsizetype to = text.indexOf(end, from);
        return text.mid(from, to < 0 ? -1 : to - from);
    };
    if (text.contains(u"v="))
        return between(QStringLiteral("v="), u'&');
    if (text.contains(u"youtu.be/"))
        return between(QStringLiteral("youtu.be/"), u'?');
    if (text.contains(u"embed/"))
        return between(QStringLiteral("embed/"), u'?');
    return text;
}

QString TrailerController::watchAddress(const QString &trailer, const QString &watchPage) {
    if (trailer.isEmpty() || trailer.startsWith(u"http"))
        return trailer;
    return watchPage + trailer;
}

void TrailerController::setRouteArgs(const QVariantMap &args) {
    if (args == m_routeArgs)
        return;
    m_routeArgs = args;
    emit changed();
}

void TrailerController::open() {
    if (m_opened || m_closed)
        return;
    // Set before the address is looked at, so a later call does not try again, even after a
    // failure.
    m_opened = true;
    const QString id = extractVideoId(m_routeArgs.value(QStringLiteral("url")).toString());
    if (id.isEmpty()) {
        m_errorText = QStringLiteral("Invalid Trailer URL");
        m_isLoading = false;
        emit changed();
        return;
    }
    play(id);
}

QCoro::Task<> TrailerController::play(QString videoId) {
    // The controller may be destroyed while the resolve is awaited, so this is tested before any
    // member is read.
    QPointer<TrailerController> self(this);
    try {
        const QUrl stream = co_await m_resolver.resolve(videoId);
        if (!self || m_closed)
            co_return;
        qCDebug(lcMetadata).noquote() << "trailer stream resolved for" << videoId;
        // The engine reports playing once the stream is open, or an error.
        m_engine->open(stream.toString());
    } catch (const std::exception &error) {
        // A failure that arrives after closing is dropped instead of shown.
        if (!self || m_closed)
            co_return;
        const auto *appError = dynamic_cast<const AppError *>(&error);
        fail(appError ? appError->message() : QString::fromUtf8(error.what()));
    }
}

void TrailerController::fail(const QString &error) {
    qCWarning(lcMetadata).noquote() << "Error loading YouTube trailer natively: " + error;
    m_errorText = AppStrings::translate(QStringLiteral("Failed to load trailer natively.")) + u'\n' + error;
    m_isLoading = false;
    emit changed();
}

void TrailerController::close() {
    if (m_closed)
        return;
    // Set first, so that playing and error events the engine sends while it stops are ignored.
    m_closed = true;
    m_resolver.close();
    m_engine->stop();
    m_engine->dispose();
}

void TrailerController::togglePause() {
    if (!m_closed && m_errorText.isEmpty() && !m_isLoading)
        m_engine->playOrPause();
}

void TrailerController::seekBy(double seconds) {
    // Without a known duration there is no upper bound, so nothing happens. At 95 of 100 seconds,
    // a step of 10 seeks to 100.
    if (!m_closed && m_duration > 0)
        m_engine->seek(qBound(0.0, m_position + seconds, m_duration));
}

void TrailerController::seekTo(double fraction) {
    // The fraction is bounded before scaling: 0.25 of 200 seconds seeks to 50, and 1.2 seeks to
    // the end.
    if (!m_closed && m_duration > 0)
        m_engine->seek(qBound(0.0, fraction, 1.0) * m_duration);
}
