/*
 * Settles which picture and rating to show for a title. The setters store inputs, and a change of
 * title or kind queues apply(), which shows the cached or provider picture at once and starts a
 * coroutine for a picture the cache lacks. Each apply() raises m_generation, and a coroutine that
 * resumes with an older number drops its answer.
 */
#include "presentation/widgets/metadata_artwork.h"

#include "data/remote/tmdb_api_service.h"
#include "presentation/shared/controller_services.h"

#include <QPointer>

MetadataArtwork::MetadataArtwork(QObject *parent)
    : MetadataArtwork(ControllerServices<MetadataArtwork>::get(), parent) {}

MetadataArtwork::MetadataArtwork(Services services, QObject *parent)
    : QObject(parent)
    , m_services(services) {}

void MetadataArtwork::setTitle(const QString &title) {
    if (title == m_title)
        return;
    m_title = title;
    inputChanged(true);
}

void MetadataArtwork::setIsMovie(bool isMovie) {
    if (isMovie == m_isMovie)
        return;
    m_isMovie = isMovie;
    inputChanged(true);
}

void MetadataArtwork::setIsBackdrop(bool isBackdrop) {
    if (isBackdrop == m_isBackdrop)
        return;
    m_isBackdrop = isBackdrop;
    inputChanged(false);
}

void MetadataArtwork::setFallbackUrl(const QString &url) {
    if (url == m_fallbackUrl)
        return;
    // A view still showing the old provider picture shows the new one.
    if (m_complete && m_currentUrl == m_fallbackUrl)
        setCurrentUrl(url);
    // Stored only after the comparison above, which needs the old address to tell whether the
    // provider picture is the one on show.
    m_fallbackUrl = url;
    inputChanged(false);
}

void MetadataArtwork::setShowsRating(bool shows) {
    if (shows == m_showsRating)
        return;
    m_showsRating = shows;
    inputChanged(false);
}

void MetadataArtwork::componentComplete() {
    m_complete = true;
    apply();
}

void MetadataArtwork::inputChanged(bool identityChanged) {
    emit inputsChanged();
    // A rebuilt view sets its inputs one by one: start over once, after all of them have landed.
    if (!m_complete || !identityChanged || m_applyQueued)
        return;
    m_applyQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before apply(), so that an input changed by a handler of its signals can
            // queue another run.
            m_applyQueued = false;
            apply();
        },
        Qt::QueuedConnection);
}

void MetadataArtwork::apply() {
    // Outdates every lookup still waiting, even if this run starts none itself.
    const quint64 generation = ++m_generation;
    std::optional<QString> cached;
    if (m_services.metadata)
        cached = m_services.metadata->getCachedPosterOrBackdrop(m_title, m_isMovie, m_isBackdrop);
    setCurrentUrl(cached.value_or(m_fallbackUrl));
    // An outdated lookup returns without touching the flag, so it is cleared here; loadImage()
    // raises it again if it asks.
    setLooking(false);
    if (!cached)
        loadImage(generation);
    if (m_showsRating)
        resolveRating(generation);
    else
        setRating(0);
}

QCoro::Task<> MetadataArtwork::loadImage(quint64 generation) {
    if (m_title.isEmpty() || !m_services.metadata)
        co_return;
    // Turns null if the object is destroyed during the await, so it is tested before m_generation
    // is read.
    QPointer<MetadataArtwork> self(this);
    setLooking(true);
    const auto url =
        co_await m_services.metadata->getPosterOrBackdrop(m_title, m_isMovie, m_isBackdrop, this);
    if (!self || generation != m_generation)
        co_return;
    // A missing or empty answer leaves the provider picture that apply() has set.
    if (url && !url->isEmpty())
        setCurrentUrl(*url);
    setLooking(false);
}

QCoro::Task<> MetadataArtwork::resolveRating(quint64 generation) {
    const auto cached =
        m_services.metadata ? m_services.metadata->getCachedRating(m_title, m_isMovie) : std::nullopt;
    // A cached 0 counts as no rating, so the lookup below is still made.
    if (cached && *cached > 0) {
        setRating(*cached);
        co_return;
    }
    setRating(0);
    if (m_title.isEmpty() || !m_services.metadata)
        co_return;
    QPointer<MetadataArtwork> self(this);
    const auto rating = co_await m_services.metadata->getRating(m_title, m_isMovie, this);
    if (!self || generation != m_generation)
        co_return;
    if (rating && *rating > 0)
        setRating(*rating);
}

void MetadataArtwork::setCurrentUrl(const QString &url) {
    if (url == m_currentUrl)
        return;
    m_currentUrl = url;
    emit currentUrlChanged();
}

void MetadataArtwork::setRating(double rating) {
    if (rating == m_rating)
        return;
    // Compares the rating as shown, not the stored one: with a provider rating of 6.5 on show, a
    // metadata rating of 6.5 replaces it without a signal.
    const double before = this->rating();
    m_rating = rating;
    if (this->rating() != before)
        emit ratingChanged();
}

void MetadataArtwork::setFallbackRating(double rating) {
    if (rating == m_fallbackRating)
        return;
    // With a metadata rating of 8 on show, a provider rating going from 6 to 7 changes an input
    // but not the badge.
    const double before = this->rating();
    m_fallbackRating = rating;
    emit inputsChanged();
    if (this->rating() != before)
        emit ratingChanged();
}

void MetadataArtwork::setLooking(bool looking) {
    if (looking == m_looking)
        return;
    m_looking = looking;
    emit lookingChanged();
}
