#pragma once

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <optional>

#include "data/models/vod_item_model.h"

// What a screen receives from the argument its caller attached, read by the route's rule.
struct RouteArguments {
    // "/search"
    std::optional<QString> filter;
    std::optional<QString> query; // "/search": the text searched at once ("Show all")
    // "/movie_detail"
    std::optional<VodItemModel> movie;
    // "/series_detail"
    QString id;
    QString name;
    std::optional<QString> cover;
    // "/trailer", "/player"
    QString url;
    // "/player"
    QString title;
    QString backRoute;
    QJSValue onNext;         // undefined when absent
    QJSValue onPrevious;     // undefined when absent
    int durationSeconds = 0; // the length the caller knows (a recording's programme); 0: none
    bool live = false;       // a live channel: its stream has no end

    // The screen's `routeArgs` property: only the members its route reads; absent ones are left out.
    QVariantMap toProperties(const QString &path) const;
};

// The one route table and the stack of shown screens. Screens navigate only through it; the
// StackView of AppRoot.qml follows its navigationRequested() signals. The stack is kept here, so
// canPop() and currentPath are right before the view has drawn anything.
//
// A path that is not in the table is refused: a warning is logged and the stack stays as it is.
class AppRouter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY changed)
    Q_PROPERTY(int depth READ depth NOTIFY changed)
    Q_PROPERTY(QString initialPath READ initialPath CONSTANT)
    // The navigation bar's tab of the current screen, or -1.
    Q_PROPERTY(int currentTab READ currentTab NOTIFY changed)
public:
    enum class Operation { Go, Push, Pop, Replace };
    Q_ENUM(Operation)

    struct Route {
        QString path;
        QString screenFile; // relative to the module's folder, e.g. "presentation/login/LoginScreen.qml"
        bool hasArgument = false;
    };

    explicit AppRouter(QObject *parent = nullptr);

    static const QList<Route> &routes();
    static std::optional<Route> route(const QString &path);
    // Reads the caller's argument by the route's rule. Absent when the argument is one the route
    // cannot take (a "/movie_detail" navigation without a movie).
    static std::optional<RouteArguments> readArguments(const QString &path, const QVariant &argument);
    // The QML file shown for a route: its screen, or the shared placeholder while that screen is
    // not part of the program yet. Empty for an unknown path.
    static QUrl screenUrl(const QString &path);

    QString currentPath() const;
    int depth() const { return int(m_stack.size()); }
    QString initialPath() const { return QStringLiteral("/splash"); }
    QStringList stackPaths() const;

    // Navigation. The argument is a JavaScript value from QML; C++ callers that attach a map or a
    // record use navigate(). Each answers false / -1 (and changes nothing) for an unknown path or an
    // argument the route cannot take.
    Q_INVOKABLE bool go(const QString &path, const QJSValue &argument = QJSValue());
    // Answers the id that resultReady() carries when this screen is popped, or -1.
    Q_INVOKABLE int push(const QString &path, const QJSValue &argument = QJSValue());
    Q_INVOKABLE bool replace(const QString &path, const QJSValue &argument = QJSValue());
    // Closes the top screen; when it was pushed, its caller gets resultReady(id, result), with an
    // invalid result when none is given. Refused when there is no screen below.
    Q_INVOKABLE bool pop(const QJSValue &result = QJSValue());
    Q_INVOKABLE bool canPop() const { return m_stack.size() > 1; }
    // The system back action: pops when there is a screen below, except on the splash screen.
    Q_INVOKABLE bool back();
    // A screen's own back button: closes it when there is a screen below, else goes to `fallback`.
    Q_INVOKABLE void closeOr(const QString &fallback);

    // The navigation bar's tabs: Home, Live TV, Movies, Series.
    static const QStringList &tabPaths();
    int currentTab() const;
    // Opens a tab of the navigation bar. Home opens the sections on top of itself, and the
    // sections take one another's place there, so back leads home; the tab already shown, or an
    // index out of range, does nothing.
    Q_INVOKABLE bool openTab(int index);

    // Go and Replace answer 0 on success; Push its request id; all -1 when refused.
    int navigate(Operation operation, const QString &path, const QVariant &argument = {});

    static QVariant fromJs(const QJSValue &value);
    // The member of a route's argument map that holds a callable action ("onNext"), or undefined.
    static QJSValue actionMember(const QVariantMap &map, const QString &key);

signals:
    void changed();
    // For the view: show `screen` with `properties` as its initial properties (objectName is the
    // path; `routeArgs` for routes that take an argument). For Pop, screen is empty.
    void navigationRequested(AppRouter::Operation operation, const QUrl &screen,
                             const QVariantMap &properties);
    void resultReady(int requestId, const QVariant &result);

private:
    struct Entry {
        QString path;
        int requestId = -1; // -1 unless pushed
    };
    std::optional<QVariantMap> prepare(const QString &path, const QVariant &argument) const;

    QList<Entry> m_stack;
    int m_nextRequestId = 1;
};
