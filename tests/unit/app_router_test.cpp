/*
 * Tests AppRouter from two sides. The argument tests evaluate a JavaScript expression, give the
 * result to readArguments() for one path, and check the fields read and, in some slots, the
 * property map toProperties() makes from them. The navigation tests drive a router through go,
 * push, replace, pop, back and openTab, then compare its stack of paths with the expected one. No
 * view is attached, so signal spies on navigationRequested and resultReady stand in for the
 * listeners.
 */
#include "data/models/vod_item_model.h"
#include "presentation/navigation/app_router.h"

#include <QJSEngine>
#include <QSignalSpy>
#include <QTest>

// addColumn() accepts only types declared to the meta-type system. The tables need the optional to
// tell "no value" from an empty text.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// The fields set here have distinct values, so that one lost or swapped on the way through
// toJson() can show in a comparison.
VodItemModel sampleMovie() {
    VodItemModel movie;
    movie.num = 3;
    movie.name = QStringLiteral("The Long Road");
    movie.streamId = 901;
    movie.streamIcon = QStringLiteral("http://img.test/901.jpg");
    movie.rating = 7.5;
    movie.categoryId = QStringLiteral("12");
    movie.containerExtension = QStringLiteral("mkv");
    return movie;
}
} // namespace

// The route table's argument reading and the navigation stack, without a window.
class AppRouterTest : public QObject {
    Q_OBJECT

    QJSEngine m_js;

    // The tables write object literals in parentheses because evaluate() would read a leading
    // brace as a block. Functions in the result depend on their engine, so m_js is a member that
    // outlives the call and not a local here.
    QVariant js(const QString &expression) { return AppRouter::fromJs(m_js.evaluate(expression)); }

private slots:
    void searchFilter_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<std::optional<QString>>("filter");
        QTest::newRow("text") << "'movies'" << std::optional<QString>(QStringLiteral("movies"));
        QTest::newRow("map") << "({filter: 'movies'})" << std::optional<QString>(QStringLiteral("movies"));
        QTest::newRow("map without filter") << "({other: 'x'})" << std::optional<QString>();
        // A member of the wrong type counts as missing: the number 3 is not turned into the text
        // "3".
        QTest::newRow("map with a number") << "({filter: 3})" << std::optional<QString>();
        QTest::newRow("number") << "42" << std::optional<QString>();
        QTest::newRow("none") << "undefined" << std::optional<QString>();
        // An empty text is still a filter. It differs from undefined, which leaves the optional
        // without a value; a null and an empty QString compare equal.
        QTest::newRow("empty text") << "''" << std::optional<QString>(QString());
        QTest::newRow("map with a query")
            << "({filter: 'movies', query: 'gold'})" << std::optional<QString>(QStringLiteral("movies"));
    }
    void searchFilter() {
        QFETCH(QString, argument);
        QFETCH(std::optional<QString>, filter);
        const auto args = AppRouter::readArguments(QStringLiteral("/search"), js(argument));
        QVERIFY(args);
        QCOMPARE(args->filter, filter);
        // Without a filter the property has to be absent, not empty. bool() asks whether the
        // optional holds a value, so the empty text of the row above still expects the key.
        QCOMPARE(args->toProperties(QStringLiteral("/search")).contains(QStringLiteral("filter")),
                 bool(filter));
        // "Show all" opens the kind's search with the text already typed.
        const bool hasQuery = argument.contains(QStringLiteral("query"));
        // The expectation comes from looking for the word "query" in the row's expression, so a
        // new row with a query has to use the text gold as well.
        QCOMPARE(args->query, hasQuery ? std::optional<QString>(QStringLiteral("gold")) : std::nullopt);
        QCOMPARE(args->toProperties(QStringLiteral("/search")).value(QStringLiteral("query")).toString(),
                 hasQuery ? QStringLiteral("gold") : QString());
    }

    void seriesDetail_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("cover");
        QTest::newRow("all members") << "({id: '77', name: 'Dune', cover: 'http://c/1.jpg'})"
                                     << "77"
                                     << "Dune" << std::optional<QString>(QStringLiteral("http://c/1.jpg"));
        // An id may also be a number and is read as the text "77". The missing cover stays without
        // a value.
        QTest::newRow("numeric id") << "({id: 77, name: 'Dune'})"
                                    << "77"
                                    << "Dune" << std::optional<QString>();
        // An empty cover is read as no cover at all, unlike the empty search filter, which is
        // kept.
        QTest::newRow("empty cover") << "({id: '5', name: 'X', cover: ''})"
                                     << "5"
                                     << "X" << std::optional<QString>();
        // Reading succeeds without an argument too: the id is empty and the name falls back to
        // "Series". The empty map gives the same.
        QTest::newRow("nothing") << "undefined"
                                 << ""
                                 << "Series" << std::optional<QString>();
        QTest::newRow("empty map") << "({})"
                                   << ""
                                   << "Series" << std::optional<QString>();
    }
    void seriesDetail() {
        QFETCH(QString, argument);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, cover);
        const auto args = AppRouter::readArguments(QStringLiteral("/series_detail"), js(argument));
        QVERIFY(args);
        QCOMPARE(args->id, id);
        QCOMPARE(args->name, name);
        QCOMPARE(args->cover, cover);
    }

    void player_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("backRoute");
        QTest::addColumn<bool>("next");
        QTest::addColumn<bool>("previous");
        // A missing title is empty, while a missing backRoute becomes /home.
        QTest::newRow("only url") << "({url: 'http://s/1.mp4'})"
                                  << "http://s/1.mp4"
                                  << ""
                                  << "/home" << false << false;
        QTest::newRow("everything")
            << "({url: 'u', title: 'Ep 2', backRoute: '/series', onNext: function() {},"
               " onPrevious: function() {}})"
            << "u"
            << "Ep 2"
            << "/series" << true << true;
        QTest::newRow("next only") << "({url: 'u', onNext: function() {}})"
                                   << "u"
                                   << ""
                                   << "/home" << true << false;
        // Text in the place of a function is dropped and not refused: the other arguments are
        // still read, and onNext counts as not given.
        QTest::newRow("action that is no function") << "({url: 'u', onNext: 'x'})"
                                                    << "u"
                                                    << ""
                                                    << "/home" << false << false;
        QTest::newRow("nothing") << "undefined"
                                 << ""
                                 << ""
                                 << "/home" << false << false;
    }
    void player() {
        QFETCH(QString, argument);
        QFETCH(QString, url);
        QFETCH(QString, title);
        QFETCH(QString, backRoute);
        QFETCH(bool, next);
        QFETCH(bool, previous);
        const auto args = AppRouter::readArguments(QStringLiteral("/player"), js(argument));
        QVERIFY(args);
        QCOMPARE(args->url, url);
        QCOMPARE(args->title, title);
        QCOMPARE(args->backRoute, backRoute);
        QCOMPARE(args->onNext.isCallable(), next);
        QCOMPARE(args->onPrevious.isCallable(), previous);
        const QVariantMap properties = args->toProperties(QStringLiteral("/player"));
        // An action that cannot be called has no key in the map, rather than a key with an
        // undefined value.
        QCOMPARE(properties.contains(QStringLiteral("onNext")), next);
        QCOMPARE(properties.contains(QStringLiteral("onPrevious")), previous);
    }

    void trailer_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("url");
        QTest::newRow("address") << "'https://yt.test/watch?v=abc'"
                                 << "https://yt.test/watch?v=abc";
        QTest::newRow("none") << "undefined"
                              << "";
        // A number is not converted to an address, although the series detail accepts one as its
        // id.
        QTest::newRow("number") << "5"
                                << "";
    }
    void trailer() {
        QFETCH(QString, argument);
        QFETCH(QString, url);
        const auto args = AppRouter::readArguments(QStringLiteral("/trailer"), js(argument));
        QVERIFY(args);
        QCOMPARE(args->url, url);
    }

    // The movie can arrive as the C++ record or as the map made from its JSON. Both have to give
    // an equal movie and equal screen properties, so a change to the JSON members has to keep
    // writing and reading in step.
    void movieDetailTakesRecordOrItsMap() {
        const VodItemModel movie = sampleMovie();
        const auto fromRecord =
            AppRouter::readArguments(QStringLiteral("/movie_detail"), QVariant::fromValue(movie));
        const auto fromMap =
            AppRouter::readArguments(QStringLiteral("/movie_detail"), movie.toJson().toVariantMap());
        // Checked before the comparisons because dereferencing an empty optional is undefined;
        // QVERIFY leaves the slot when it fails.
        QVERIFY(fromRecord && fromRecord->movie);
        QVERIFY(fromMap && fromMap->movie);
        QCOMPARE(*fromRecord->movie, movie);
        QCOMPARE(*fromMap->movie, movie);
        QCOMPARE(fromMap->toProperties(QStringLiteral("/movie_detail")),
                 fromRecord->toProperties(QStringLiteral("/movie_detail")));
    }

    void movieDetailWithoutMovieIsRefused() {
        AppRouter router(nullptr);
        router.go(QStringLiteral("/home"));
        // This has to come before the push that warns. Qt Test fails the slot if the announced
        // message never arrives, so the line also proves that the refusal is logged.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("/movie_detail needs an argument")));
        // 5 cannot be read as a movie, so push() returns -1 in place of a positive id and the
        // stack keeps only /home.
        QCOMPARE(router.push(QStringLiteral("/movie_detail"), QJSValue(5)), -1);
        QCOMPARE(router.stackPaths(), QStringList{QStringLiteral("/home")});
    }

    void everyRouteHasAScreen() {
        // The number is fixed on purpose of the check: adding or removing a route has to change it
        // here too.
        QCOMPARE(AppRouter::routes().size(), 14);
        for (const AppRouter::Route &route : AppRouter::routes()) {
            // QFile names a resource with a leading colon, not with the qrc scheme:
            // qrc:/Velomar/a.qml has the path /Velomar/a.qml and is looked up as :/Velomar/a.qml.
            const QUrl url = AppRouter::screenUrl(route.path);
            QVERIFY2(QFile::exists(QLatin1Char(':') + url.path()), qPrintable(route.path));
        }
        QCOMPARE(AppRouter::screenUrl(QStringLiteral("/splash")),
                 QUrl(QStringLiteral("qrc:/Velomar/presentation/splash/SplashScreen.qml")));
        QCOMPARE(AppRouter::screenUrl(QStringLiteral("/nowhere")), QUrl());
    }

    // Each step of the table: the operation, the path, and the stack after it.
    void navigation_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("stack");
        // go drops the whole stack whatever its depth: /home and /live are both gone, and /login
        // is alone.
        QTest::newRow("go replaces everything")
            << QStringList{"go /home", "push /live", "go /login"} << QStringList{"/login"};
        QTest::newRow("push grows") << QStringList{"go /home", "push /movies", "push /search"}
                                    << QStringList{"/home", "/movies", "/search"};
        QTest::newRow("pop") << QStringList{"go /home", "push /movies", "pop"} << QStringList{"/home"};
        QTest::newRow("pop on the last screen is refused")
            << QStringList{"go /home", "pop"} << QStringList{"/home"};
        // replace swaps only the top entry: /player gives way to /series, and /home stays below
        // it.
        QTest::newRow("replace keeps the depth")
            << QStringList{"go /home", "push /player", "replace /series"} << QStringList{"/home", "/series"};
        QTest::newRow("unknown path stays")
            << QStringList{"go /home", "push /nowhere"} << QStringList{"/home"};
        QTest::newRow("back on the splash does nothing")
            << QStringList{"go /splash", "back"} << QStringList{"/splash"};
        QTest::newRow("back pops") << QStringList{"go /home", "push /live", "back"} << QStringList{"/home"};
        QTest::newRow("a tab from home opens on top of it")
            << QStringList{"go /home", "tab 2"} << QStringList{"/home", "/movies"};
        // tab 1 opens /live above /home. Each later tab takes the place of the section on top, so
        // the depth stays two however many tabs are opened, and one step back is enough to reach
        // /home.
        QTest::newRow("a tab from a section takes its place, above home")
            << QStringList{"go /home", "tab 1", "tab 3", "tab 2"} << QStringList{"/home", "/movies"};
        QTest::newRow("back after tabs leads home")
            << QStringList{"go /home", "tab 1", "tab 3", "back"} << QStringList{"/home"};
        // The second tab 1 asks for the screen already on top, and 4 and -1 match no tab; none of
        // them may change the stack.
        QTest::newRow("the tab shown and unknown tabs do nothing")
            << QStringList{"go /home", "tab 1", "tab 1", "tab 4", "tab -1"} << QStringList{"/home", "/live"};
        // /live is the only entry here, with no /home below to go back to, so the result has to be
        // /home in its place.
        QTest::newRow("home tab from a section") << QStringList{"go /live", "tab 0"} << QStringList{"/home"};
    }
    void navigation() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, stack);
        AppRouter router(nullptr);
        QSignalSpy requests(&router, &AppRouter::navigationRequested);
        int accepted = 0;
        for (const QString &step : steps) {
            // "push /movies" splits into the operation push and the path /movies. For "pop" and
            // "back" the path is empty, and for "tab 2" it is the number as text.
            const QString op = step.section(QLatin1Char(' '), 0, 0);
            const QString path = step.section(QLatin1Char(' '), 1);
            // The expected warning has to be announced before the step runs.
            if (path == QLatin1String("/nowhere"))
                QTest::ignoreMessage(QtWarningMsg,
                                     QRegularExpression(QStringLiteral("no route for /nowhere")));
            // push() returns a number, accepted when above zero; the other operations return a
            // bool. An operation that matches no branch leaves this false and is not counted.
            bool ok = false;
            if (op == QLatin1String("go"))
                ok = router.go(path);
            else if (op == QLatin1String("push"))
                ok = router.push(path) > 0;
            else if (op == QLatin1String("replace"))
                ok = router.replace(path);
            else if (op == QLatin1String("pop"))
                ok = router.pop();
            else if (op == QLatin1String("back"))
                ok = router.back();
            else if (op == QLatin1String("tab"))
                ok = router.openTab(path.toInt());
            // The bool adds 0 or 1. For "go /home", "push /nowhere" the sum is 1, so exactly one
            // navigationRequested is expected.
            accepted += ok;
        }
        QCOMPARE(router.stackPaths(), stack);
        // last() needs a non-empty list, so a row cannot expect an empty stack.
        QCOMPARE(router.currentPath(), stack.last());
        QCOMPARE(router.canPop(), stack.size() > 1);
        // The view is told exactly the accepted operations.
        QCOMPARE(requests.size(), accepted);
    }

    void viewGetsScreenAndArguments() {
        AppRouter router(nullptr);
        QSignalSpy requests(&router, &AppRouter::navigationRequested);
        router.go(QStringLiteral("/home"));
        router.push(QStringLiteral("/search"), QJSValue(QStringLiteral("live")));
        QCOMPARE(requests.size(), 2);
        // Request 0 is the go and request 1 the push. The signal carries the operation, the
        // address of the screen and its initial properties, in that order.
        QCOMPARE(requests.at(1).at(0).value<AppRouter::Operation>(), AppRouter::Operation::Push);
        QCOMPARE(requests.at(1).at(1).toUrl(), AppRouter::screenUrl(QStringLiteral("/search")));
        const QVariantMap properties = requests.at(1).at(2).toMap();
        // The screen's objectName is its path, which is what WindowTest::screenOf() searches for.
        QCOMPARE(properties.value(QStringLiteral("objectName")).toString(), QStringLiteral("/search"));
        // Arguments travel as a map of their own under routeArgs; the plain text 'live' arrives
        // there as the filter.
        QCOMPARE(
            properties.value(QStringLiteral("routeArgs")).toMap().value(QStringLiteral("filter")).toString(),
            QStringLiteral("live"));
        // Routes without an argument get none, so their screens need not declare one.
        QVERIFY(!requests.at(0).at(2).toMap().contains(QStringLiteral("routeArgs")));
    }

    void pushReportsItsResultWhenPopped_data() {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("text") << "'saved'" << QVariant(QStringLiteral("saved"));
        QTest::newRow("none") << "undefined" << QVariant();
    }
    void pushReportsItsResultWhenPopped() {
        QFETCH(QString, result);
        QFETCH(QVariant, expected);
        AppRouter router(nullptr);
        QSignalSpy results(&router, &AppRouter::resultReady);
        router.go(QStringLiteral("/home"));
        const int first = router.push(QStringLiteral("/settings"));
        const int second = router.push(QStringLiteral("/account"));
        // resultReady names the push it answers only by this id, so two pushes open at once must
        // have different ones.
        QVERIFY(first > 0 && second > 0 && first != second);
        // The first pop closes /account, the newer push, and reports its id with the value given.
        // The pop without a value further down closes /settings and reports the older id.
        QVERIFY(router.pop(m_js.evaluate(result)));
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).at(0).toInt(), second);
        QCOMPARE(results.at(0).at(1), expected);
        QVERIFY(router.pop());
        QCOMPARE(results.size(), 2);
        QCOMPARE(results.at(1).at(0).toInt(), first);
    }
};

// QJSEngine needs a QCoreApplication to exist before it, and this macro creates one without
// needing a display.
QTEST_GUILESS_MAIN(AppRouterTest)
#include "app_router_test.moc"
