// A catalogue repository over a real cache file and a real preferences file in a temporary
// folder, signed in to a server with the demo account (not signed in when the server is empty).
// withDatabase false: the cache cannot open (its path is a folder), so every list comes from the
// server.
#pragma once

#include "core/utils/task_wait.h"
#include "data/local/iptv_cache_db.h"
#include "data/local/preferences_helper.h"
#include "data/remote/xtream_api_service.h"
#include "data/repository/iptv_repository_impl.h"

#include <QTemporaryDir>

template <typename T> T wait(QCoro::Task<T> task) {
    return TaskWait::waitFor(std::move(task), 60000);
}

struct RepositoryFixture {
    QTemporaryDir dir;
    PreferencesHelper prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    IptvCacheDb cache;
    XtreamApiService api;
    IptvRepositoryImpl repo{api, prefs.accounts(), prefs.appSettings(), cache};

    explicit RepositoryFixture(const QString &server, bool withDatabase = true)
        : cache(withDatabase ? dir.filePath(QStringLiteral("iptv_cache.db")) : dir.path()) {
        wait(prefs.init());
        wait(cache.init());
        if (!server.isEmpty())
            wait(prefs.accounts().saveCredentials({server, QStringLiteral("demo"), QStringLiteral("demo")}));
    }
};
