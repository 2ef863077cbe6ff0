#include "app/image_cache.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>

ImageCacheFactory::ImageCacheFactory(QString directory, qint64 maximumBytes)
    : m_directory(std::move(directory))
    , m_maximumBytes(maximumBytes) {}

QNetworkAccessManager *ImageCacheFactory::create(QObject *parent) {
    // QML calls this from its loader threads; each manager gets its own cache object on the same
    // folder, which QNetworkDiskCache tolerates (files are written whole, then renamed).
    auto *manager = new QNetworkAccessManager(parent);
    auto *cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(m_directory);
    cache->setMaximumCacheSize(m_maximumBytes);
    manager->setCache(cache);
    manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    return manager;
}
