#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class TmdbApiService;

// The rules of one picture view (TmdbImage) and of a card's rating badge (MovieCard): the
// metadata picture of a title, the provider's picture until it is found or when there is none,
// and the metadata rating, else the provider's (a grid sorted by rating shows why). QML sets the
// inputs and draws `currentUrl` and `rating`.
//
// Once complete, only a change of title or kind starts over: a new picture kind alone keeps what is
// shown, and a new provider picture replaces only a provider picture on show. An answer that arrives after
// the view is gone or has moved on to another title changes nothing, and a lookup still waiting when the view
// goes is never sent.
class MetadataArtwork : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged)
    Q_PROPERTY(bool isMovie READ isMovie WRITE setIsMovie NOTIFY inputsChanged)
    Q_PROPERTY(bool isBackdrop READ isBackdrop WRITE setIsBackdrop NOTIFY inputsChanged)
    Q_PROPERTY(QString fallbackUrl READ fallbackUrl WRITE setFallbackUrl NOTIFY inputsChanged)
    Q_PROPERTY(bool showsRating READ showsRating WRITE setShowsRating NOTIFY inputsChanged)
    // The provider's rating, shown while the metadata has none.
    Q_PROPERTY(double fallbackRating READ fallbackRating WRITE setFallbackRating NOTIFY inputsChanged)
    Q_PROPERTY(QString currentUrl READ currentUrl NOTIFY currentUrlChanged)
    Q_PROPERTY(double rating READ rating NOTIFY ratingChanged)    // 0: no badge
    Q_PROPERTY(bool looking READ isLooking NOTIFY lookingChanged) // a picture lookup is under way

public:
    struct Services {
        TmdbApiService *metadata = nullptr; // none: the provider's picture only, no rating
    };

    explicit MetadataArtwork(QObject *parent = nullptr);
    MetadataArtwork(Services services, QObject *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    bool isMovie() const { return m_isMovie; }
    void setIsMovie(bool isMovie);
    bool isBackdrop() const { return m_isBackdrop; }
    void setIsBackdrop(bool isBackdrop);
    QString fallbackUrl() const { return m_fallbackUrl; }
    void setFallbackUrl(const QString &url);
    bool showsRating() const { return m_showsRating; }
    void setShowsRating(bool shows);
    double fallbackRating() const { return m_fallbackRating; }
    void setFallbackRating(double rating);

    QString currentUrl() const { return m_currentUrl; }
    double rating() const { return m_rating > 0 ? m_rating : (m_showsRating ? m_fallbackRating : 0); }
    bool isLooking() const { return m_looking; }

    void classBegin() override {}
    void componentComplete() override; // applies the inputs; C++ users call it after setting them

signals:
    void inputsChanged();
    void currentUrlChanged();
    void ratingChanged();
    void lookingChanged();

private:
    void inputChanged(bool identityChanged);
    void apply();
    QCoro::Task<> loadImage(quint64 generation);
    QCoro::Task<> resolveRating(quint64 generation);
    void setCurrentUrl(const QString &url);
    void setRating(double rating);
    void setLooking(bool looking);

    Services m_services;
    QString m_title;
    bool m_isMovie = true;
    bool m_isBackdrop = false;
    QString m_fallbackUrl;
    bool m_showsRating = false;
    double m_fallbackRating = 0;

    bool m_complete = false;
    bool m_applyQueued = false;
    quint64 m_generation = 0;
    QString m_currentUrl;
    double m_rating = 0;
    bool m_looking = false;
};
