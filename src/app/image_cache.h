#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

// The network image cache: every picture a screen loads by address (channel logos, posters) goes
// through a disk cache, so scrolling back or reopening a screen does not fetch it again.
class ImageCacheFactory : public QQmlNetworkAccessManagerFactory {
public:
    explicit ImageCacheFactory(QString directory, qint64 maximumBytes = kDefaultMaximumBytes);
    QNetworkAccessManager *create(QObject *parent) override;

    static constexpr qint64 kDefaultMaximumBytes = 256LL * 1024 * 1024;

private:
    QString m_directory;
    qint64 m_maximumBytes;
};
