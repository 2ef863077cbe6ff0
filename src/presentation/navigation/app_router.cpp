/*
 * Turns a path and a loosely typed argument into a change of the screen stack and a signal for the
 * view. Go, Push and Replace run through navigate(): prepare() looks up the route, reads the
 * argument and builds the screen's properties, and only when that succeeds is the stack changed
 * and announced. Closing a screen takes its own way through pop(), which also delivers the result
 * to whoever pushed it. The stack and the request counter are the only state, and the view is
 * never asked about either.
 */
#include "presentation/navigation/app_router.h"

#include "core/utils/log_categories.h"

#include "data/models/json_fields.h"

#include <QDebug>
#include <QFile>
#include <QJSValueIterator>
#include <QJsonObject>
#include <algorithm>

namespace {
const QString kSearch = QStringLiteral("/search");
const QString kMovieDetail = QStringLiteral("/movie_detail");
const QString kSeriesDetail = QStringLiteral("/series_detail");
const QString kTrailer = QStringLiteral("/trailer");
const QString kPlayer = QStringLiteral("/player");
const QString kSplash = QStringLiteral("/splash");
const QString kPlaceholder = QStringLiteral("app/PlaceholderScreen.qml");

// Compares the exact type, because QVariant would also convert a number to a string; 42 is not
// text here.
bool isText(const QVariant &value) {
    return value.metaType() == QMetaType::fromType<QString>();
}

// A member "as text": strings as they are, numbers and booleans in their usual spelling.
std::optional<QString> memberText(const QVariantMap &map, const QString &key) {
    // A missing member and a null one both give nullopt, so the callers' value_or() defaults cover
    // the two cases alike.
    const auto it = map.constFind(key);
    if (it == map.cend() || !it->isValid() || it->isNull())
        return std::nullopt;
    // Whole numbers in decimal, others in their shortest form; one beyond 64 bits is no integer.
    if (it->metaType() == QMetaType::fromType<double>())
        return JsonFields::doubleText(it->toDouble());
    return it->toString();
}

} // namespace

// The branches mirror those of readArguments(): a member added to a route has to be handled in
// both, or the screen never receives it.
QVariantMap RouteArguments::toProperties(const QString &path) const {
    QVariantMap map;
    if (path == kSearch) {
        if (filter)
            map.insert(QStringLiteral("filter"), *filter);
        if (query)
            map.insert(QStringLiteral("query"), *query);
    } else if (path == kMovieDetail) {
        if (movie)
            map.insert(QStringLiteral("movie"), movie->toJson().toVariantMap());
    } else if (path == kSeriesDetail) {
        map.insert(QStringLiteral("id"), id);
        map.insert(QStringLiteral("name"), name);
        if (cover)
            map.insert(QStringLiteral("cover"), *cover);
    } else if (path == kTrailer) {
        map.insert(QStringLiteral("url"), url);
    } else if (path == kPlayer) {
        map.insert(QStringLiteral("url"), url);
        map.insert(QStringLiteral("title"), title);
        map.insert(QStringLiteral("backRoute"), backRoute);
        // An action that was not given is an undefined QJSValue, which is not callable, so its key
        // stays out of the map.
        if (onNext.isCallable())
            map.insert(QStringLiteral("onNext"), QVariant::fromValue(onNext));
        if (onPrevious.isCallable())
            map.insert(QStringLiteral("onPrevious"), QVariant::fromValue(onPrevious));
        if (durationSeconds > 0)
            map.insert(QStringLiteral("duration"), durationSeconds);
        if (live)
            map.insert(QStringLiteral("live"), true);
    }
    return map;
}

AppRouter::AppRouter(QObject *parent)
    : QObject(parent) {}

// Built on the first call and kept for the whole run, so the returned reference stays valid.
// Routes that leave the third value out take no argument, and prepare() gives their screens no
// `routeArgs`.
const QList<AppRouter::Route> &AppRouter::routes() {
    static const QList<Route> table = {
        {kSplash, QStringLiteral("presentation/splash/SplashScreen.qml")},
        {QStringLiteral("/login"), QStringLiteral("presentation/login/LoginScreen.qml")},
        {QStringLiteral("/home"), QStringLiteral("presentation/home/HomeScreen.qml")},
        {QStringLiteral("/live"), QStringLiteral("presentation/live/LiveScreen.qml")},
        {QStringLiteral("/movies"), QStringLiteral("presentation/movies/MoviesScreen.qml")},
        {QStringLiteral("/series"), QStringLiteral("presentation/series/SeriesScreen.qml")},
        {kSearch, QStringLiteral("presentation/search/SearchScreen.qml"), true},
        {QStringLiteral("/favorites"), QStringLiteral("presentation/favorites/FavoritesScreen.qml")},
        {QStringLiteral("/settings"), QStringLiteral("presentation/settings/SettingsScreen.qml")},
        {QStringLiteral("/account"), QStringLiteral("presentation/account/AccountInfoScreen.qml")},
        {kMovieDetail, QStringLiteral("presentation/movies/MovieDetailScreen.qml"), true},
        {kSeriesDetail, QStringLiteral("presentation/series/SeriesDetailScreen.qml"), true},
        {kTrailer, QStringLiteral("presentation/trailer/TrailerPlayerScreen.qml"), true},
        {kPlayer, QStringLiteral("presentation/player/PlayerScreen.qml"), true},
    };
    return table;
}

std::optional<AppRouter::Route> AppRouter::route(const QString &path) {
    for (const Route &r : routes()) {
        if (r.path == path)
            return r;
    }
    return std::nullopt;
}

std::optional<RouteArguments> AppRouter::readArguments(const QString &path, const QVariant &argument) {
    RouteArguments args;
    // Anything but a map leaves this empty, so the member lookups below fall through to their
    // defaults without a check of their own.
    const QVariantMap map =
        argument.metaType() == QMetaType::fromType<QVariantMap>() ? argument.toMap() : QVariantMap();
    if (path == kSearch) {
        // A plain string is the filter itself; a map can name the filter, the query or both. The
        // string "abc" gives filter "abc" and no query.
        if (isText(argument))
            args.filter = argument.toString();
        else if (argument.metaType() == QMetaType::fromType<QVariantMap>() && isText(map.value("filter")))
            args.filter = map.value(QStringLiteral("filter")).toString();
        if (isText(map.value(QStringLiteral("query"))))
            args.query = map.value(QStringLiteral("query")).toString();
    } else if (path == kMovieDetail) {
        // C++ callers may hand over the record itself, QML a map of its fields. Any other argument
        // refuses the navigation, as there would be no movie to show.
        if (argument.metaType() == QMetaType::fromType<VodItemModel>()) {
            args.movie = argument.value<VodItemModel>();
        } else if (argument.metaType() == QMetaType::fromType<QVariantMap>()) {
            // fromJson() may throw on a record it cannot read; caught here, that becomes a refused
            // navigation instead of an exception passing through the caller.
            try {
                args.movie = VodItemModel::fromJson(QJsonObject::fromVariantMap(map));
            } catch (const std::exception &error) {
                qCWarning(lcNavigation).noquote()
                    << "AppRouter: unreadable movie for /movie_detail:" << error.what();
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    } else if (path == kSeriesDetail) {
        args.id = memberText(map, QStringLiteral("id")).value_or(QString());
        args.name = memberText(map, QStringLiteral("name")).value_or(QStringLiteral("Series"));
        args.cover = memberText(map, QStringLiteral("cover"));
        // RouteTargets::seriesDetail() writes "" for a series without a cover; dropping it here
        // makes toProperties() leave the key out.
        if (args.cover && args.cover->isEmpty())
            args.cover.reset();
    } else if (path == kTrailer) {
        args.url = isText(argument) ? argument.toString() : QString();
    } else if (path == kPlayer) {
        args.url = memberText(map, QStringLiteral("url")).value_or(QString());
        args.title = memberText(map, QStringLiteral("title")).value_or(QString());
        args.backRoute = memberText(map, QStringLiteral("backRoute")).value_or(QStringLiteral("/home"));
        args.onNext = AppRouter::actionMember(map, QStringLiteral("onNext"));
        args.onPrevious = AppRouter::actionMember(map, QStringLiteral("onPrevious"));
        // A missing duration reads as 0 and a negative one is raised to 0, the value
        // toProperties() takes as "no length known": -5 gives 0, 90 stays 90.
        args.durationSeconds = std::max(0, map.value(QStringLiteral("duration")).toInt());
        args.live = map.value(QStringLiteral("live")).toBool();
    }
    return args;
}

QUrl AppRouter::screenUrl(const QString &path) {
    const auto r = route(path);
    if (!r)
        return {};
    // Screens that later parts of the program bring are shown by the placeholder until they exist.
    const QString file =
        QFile::exists(QStringLiteral(":/Velomar/") + r->screenFile) ? r->screenFile : kPlaceholder;
    return QUrl(QStringLiteral("qrc:/Velomar/") + file);
}

QString AppRouter::currentPath() const {
    return m_stack.isEmpty() ? QString() : m_stack.last().path;
}

QStringList AppRouter::stackPaths() const {
    QStringList paths;
    for (const Entry &e : m_stack)
        paths << e.path;
    return paths;
}

// Changes nothing itself, so a refusal here leaves both the stack and the view as they were.
std::optional<QVariantMap> AppRouter::prepare(const QString &path, const QVariant &argument) const {
    const auto r = route(path);
    if (!r) {
        qCWarning(lcNavigation).noquote()
            << "AppRouter: no route for" << path << "- staying on" << currentPath();
        return std::nullopt;
    }
    const auto args = readArguments(path, argument);
    if (!args) {
        qCWarning(lcNavigation).noquote()
            << "AppRouter:" << path << "needs an argument it can read - staying on" << currentPath();
        return std::nullopt;
    }
    QVariantMap properties{{QStringLiteral("objectName"), path}};
    if (r->hasArgument)
        properties.insert(QStringLiteral("routeArgs"), args->toProperties(path));
    // The placeholder stands in for several routes, so it is told which one it represents.
    if (screenUrl(path).toString().endsWith(kPlaceholder))
        properties.insert(QStringLiteral("routePath"), path);
    return properties;
}

int AppRouter::navigate(Operation operation, const QString &path, const QVariant &argument) {
    // Has to come before the stack is touched: every reason to refuse is found here.
    const auto properties = prepare(path, argument);
    if (!properties)
        return -1;
    int answer = 0;
    switch (operation) {
    case Operation::Go:
        // The whole stack gives way to one entry. Screens dropped this way send no resultReady(),
        // even if they were pushed.
        m_stack = {Entry{path}};
        break;
    case Operation::Push:
        // Ids start at 1, so a push can be told apart from the 0 of Go and Replace and the -1 of a
        // refusal.
        answer = m_nextRequestId++;
        m_stack.append(Entry{path, answer});
        break;
    case Operation::Replace:
        if (m_stack.isEmpty())
            m_stack.append(Entry{path});
        else
            m_stack.last() = Entry{path, m_stack.last().requestId};
        break;
    case Operation::Pop:
        return -1;
    }
    // Emitted after the stack has changed, so a slot that reads currentPath or canPop() sees the
    // new state.
    emit navigationRequested(operation, screenUrl(path), *properties);
    emit changed();
    return answer;
}

bool AppRouter::go(const QString &path, const QJSValue &argument) {
    return navigate(Operation::Go, path, fromJs(argument)) >= 0;
}

int AppRouter::push(const QString &path, const QJSValue &argument) {
    return navigate(Operation::Push, path, fromJs(argument));
}

bool AppRouter::replace(const QString &path, const QJSValue &argument) {
    return navigate(Operation::Replace, path, fromJs(argument)) >= 0;
}

const QStringList &AppRouter::tabPaths() {
    static const QStringList paths = {QStringLiteral("/home"), QStringLiteral("/live"),
                                      QStringLiteral("/movies"), QStringLiteral("/series")};
    return paths;
}

// indexOf() answers -1 for a screen that is no tab, which is the value the property promises.
int AppRouter::currentTab() const {
    return int(tabPaths().indexOf(currentPath()));
}

bool AppRouter::openTab(int index) {
    if (index < 0 || index >= tabPaths().size() || index == currentTab())
        return false;
    const QString &path = tabPaths().at(index);
    // From "/home" the section is pushed, giving home, movies. Choosing Live TV then replaces the
    // top, giving home, live, and choosing Home goes there with a stack of one.
    if (currentPath() == tabPaths().first())
        return navigate(Operation::Push, path) >= 0;
    // A section takes the place of the one shown, so back still leads home.
    return navigate(index == 0 ? Operation::Go : Operation::Replace, path) >= 0;
}

bool AppRouter::pop(const QJSValue &result) {
    if (!canPop())
        return false;
    // Keeps a copy of the entry, because its request id is needed after it has left the stack.
    const Entry closed = m_stack.takeLast();
    emit navigationRequested(Operation::Pop, QUrl(), {});
    emit changed();
    // Comes last, so the receiver finds the stack already without the closed screen and can
    // navigate again at once. Screens that were not pushed carry -1 and report nothing.
    if (closed.requestId > 0)
        emit resultReady(closed.requestId, fromJs(result));
    return true;
}

// Splash refuses even when a screen lies below it; an empty stack is refused by pop().
bool AppRouter::back() {
    if (currentPath() == kSplash)
        return false;
    return pop();
}

void AppRouter::closeOr(const QString &fallback) {
    if (canPop())
        pop();
    else
        navigate(Operation::Go, fallback);
}

// A member that is no QJSValue, or one that cannot be called, is treated like a missing one.
QJSValue AppRouter::actionMember(const QVariantMap &map, const QString &key) {
    const QVariant value = map.value(key);
    if (value.metaType() == QMetaType::fromType<QJSValue>()) {
        const QJSValue action = value.value<QJSValue>();
        if (action.isCallable())
            return action;
    }
    return QJSValue();
}

QVariant AppRouter::fromJs(const QJSValue &value) {
    if (value.isUndefined() || value.isNull())
        return {};
    if (value.isString())
        return value.toString();
    // Has to precede the object test, since a function is an object too and would be taken apart
    // into a map.
    if (value.isCallable())
        return QVariant::fromValue(value);
    // Only plain objects are walked. Arrays, dates, regular expressions, wrapped variants and
    // QObjects are converted whole by toVariant() below.
    if (value.isObject() && !value.isArray() && !value.isVariant() && !value.isQObject() && !value.isDate() &&
        !value.isRegExp()) {
        // Kept member by member so actions ("onNext") stay callable.
        QVariantMap map;
        QJSValueIterator it(value);
        while (it.hasNext()) {
            it.next();
            map.insert(it.name(), fromJs(it.value()));
        }
        return map;
    }
    return value.toVariant();
}
