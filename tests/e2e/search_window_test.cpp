// The search screen in the real program's window against the demo provider: opened from home,
// a title typed into the field, the three sections, a movie opened with the keyboard and back,
// the empty and no-result states, Escape clearing and then leaving, and a section's own search
// from the movies screen. Screenshots go to build/screenshots/.
#include "presentation/search/search_controller.h"
#include "window_support.h"
#include "window_test.h"

#include <QTest>

#include <memory>

using namespace WindowSupport;

// Drives one window and one provider, started once in initTestCase, through the search pages with
// key presses and clicks, then reads the outcome from the page's SearchController and from items
// found by object name. Keys go to whatever holds the focus, so the steps wait for a focus or a
// state before relying on the next key. The slots run in the order they are declared and share the
// window: typeOpenAndLeave ends on home, which showAllOpensTheWholeSection waits for without
// navigating there, while sectionSearchHasItsFilter goes to its own starting page.
class SearchWindowTest : public WindowTest {
    Q_OBJECT

    SearchController *search() {
        // Looked up again on each call, as Show all stacks a second search page over the first.
        // The result is null while no search page is up, which lets callers wait on search()
        // itself.
        QQuickItem *screen = screenOf(QStringLiteral("/search"));
        return screen ? screen->findChild<SearchController *>() : nullptr;
    }
    void type(const QString &text) {
        // The clicks land in the focused item, so wait for searchField to have the focus first.
        // toLatin1() turns a character outside Latin-1 into 0, which limits the text to Latin-1.
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }
    QStringList sectionCounts() {
        QStringList counts;
        // A std::function because the lambda calls itself. The walk has no null check on its
        // start, so searchResults must be on screen before this is called. It counts only headers
        // the list has created by now, which is why the callers scroll.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
            if (at->objectName() == u"sectionCount" && at->isVisible())
                counts << at->property("text").toString();
            for (QQuickItem *child : at->childItems())
                walk(child);
        };
        walk(item(QStringLiteral("searchResults")));
        return counts;
    }

private slots:
    void initTestCase() {
        QCOMPARE(startProvider(), QString());
        QCOMPARE(startWindow(QSize(1600, 900)), QString());
    }

    void cleanupTestCase() { stopWindow(); }

    void typeOpenAndLeave() {
        QVERIFY(m_router->navigate(AppRouter::Operation::Go, QStringLiteral("/home")) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("navBlockSearch")), 20000);
        QVERIFY(click(m_window, item(QStringLiteral("navBlockSearch"))));
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/search")), 10000);
        QTRY_VERIFY(focused(QStringLiteral("searchField")));
        QVERIFY(item(QStringLiteral("searchStart")));
        QCOMPARE(item(QStringLiteral("searchField"))->property("placeholderText").toString(),
                 QStringLiteral("Search by channel, movie, or series name"));
        QVERIFY(save(m_window, QStringLiteral("search_empty.png")));

        // "stor": History (channels), Storm (movies) and a couple of series.
        type(QStringLiteral("stor"));
        QTRY_COMPARE(search()->query(), QStringLiteral("stor"));
        // isSearching() is also false before a search starts, so the wait asks for the result list
        // as well.
        QTRY_VERIFY_WITH_TIMEOUT(!search()->isSearching() && item(QStringLiteral("searchResults")), 20000);
        // Kept as a reference because it is still read while the movie's detail covers the search
        // page.
        SearchController &state = *search();
        QVERIFY(!state.liveResults().isEmpty() && !state.movieResults().isEmpty() &&
                !state.seriesResults().isEmpty());
        // Just two headers are expected: the series one comes into being only once the list is
        // scrolled to its end.
        QTRY_COMPARE(sectionCounts(), (QStringList{QString::number(state.liveResults().size()),
                                                   QString::number(state.movieResults().size())}));
        QVERIFY(item(QStringLiteral("searchClear")));
        QVERIFY(save(m_window, QStringLiteral("search.png")));
        // The series section ends the list.
        QVERIFY(QMetaObject::invokeMethod(item(QStringLiteral("searchResults")), "positionViewAtEnd"));
        // Only the last header is compared, since earlier ones may still exist above it. With no
        // header yet, value(-1) gives an empty string and the wait goes on.
        QTRY_COMPARE(sectionCounts().value(sectionCounts().size() - 1),
                     QString::number(state.seriesResults().size()));
        QVERIFY(QMetaObject::invokeMethod(item(QStringLiteral("searchResults")), "positionViewAtBeginning"));

        // Down into the results, down to the first movie, Enter: its detail; back comes here.
        QTest::keyClick(m_window, Qt::Key_Down);
        QTRY_VERIFY(focused(QStringLiteral("searchResults")));
        // The first Down entered the list at row 0, so as many more as there are channels reach
        // the first movie: with 2 channels in rows 0 and 1, two presses land on row 2. A Show all
        // row after the channels would shift this by one.
        for (qsizetype i = 0; i < state.liveResults().size(); ++i)
            QTest::keyClick(m_window, Qt::Key_Down);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/movie_detail")), 10000);
        const QVariantMap movie =
            screenOf(QStringLiteral("/movie_detail"))->property("routeArgs").toMap().value("movie").toMap();
        QCOMPARE(movie.value("name").toString(), state.movieResults().first().name);
        QVERIFY(m_router->back());
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/search")), 10000);
        QCOMPARE(search()->query(), QStringLiteral("stor"));
        // The list, not the field, has the keyboard again, so the next Escape is pressed from the
        // results and must also move the focus to the field.
        QTRY_VERIFY(focused(QStringLiteral("searchResults")));

        m_window->resize(800, 500);
        QTRY_COMPARE(m_window->contentItem()->width(), 800.0);
        QVERIFY(save(m_window, QStringLiteral("search_small.png")));
        m_window->resize(1600, 900);

        // Escape clears the field (back to the start text), then leaves.
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE(search()->query(), QString());
        QTRY_VERIFY(focused(QStringLiteral("searchField")));
        QVERIFY(!search()->hasResults());
        QVERIFY(item(QStringLiteral("searchStart")));

        type(QStringLiteral("qqzz"));
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("searchNoResults")), 10000);
        QCOMPARE(item(QStringLiteral("searchNoResultsText"))->property("text").toString(),
                 QStringLiteral("No results for \"qqzz\""));
        QVERIFY(save(m_window, QStringLiteral("search_none.png")));

        QVERIFY(click(m_window, item(QStringLiteral("searchClear"))));
        QTRY_COMPARE(search()->query(), QString());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/home")), 10000);
    }

    // A section that found more than it shows ends in "Show all (N)": Enter opens that kind's
    // search with the same text, which pages on as it scrolls; back returns to all three.
    void showAllOpensTheWholeSection() {
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/home")) && item(QStringLiteral("navBlockSearch")),
                                 20000);
        QVERIFY(click(m_window, item(QStringLiteral("navBlockSearch"))));
        QTRY_VERIFY_WITH_TIMEOUT(search(), 10000);
        QTRY_VERIFY(focused(QStringLiteral("searchField")));
        type(QStringLiteral("a"));
        QTRY_VERIFY_WITH_TIMEOUT(!search()->isSearching() && item(QStringLiteral("searchResults")), 20000);
        int showAll = -1;
        // The index counts rows of the sections before Movies too, so it equals the number of Down
        // presses from row 0.
        for (int i = 0; i < search()->rows().size() && showAll < 0; ++i) {
            if (search()->rows().at(i).showsAll && search()->rows().at(i).section == QStringLiteral("Movies"))
                showAll = i;
        }
        QVERIFY(showAll > 0);
        const int total = search()->sectionCount(QStringLiteral("Movies"));
        // More matches than one page holds: without that, neither the full first page nor the
        // growth after scrolling could be seen below.
        QVERIFY(total > SearchController::kLimitFiltered);
        QTest::keyClick(m_window, Qt::Key_Down);
        QTRY_VERIFY(focused(QStringLiteral("searchResults")));
        for (int i = 0; i < showAll; ++i)
            QTest::keyClick(m_window, Qt::Key_Down);
        QTRY_COMPARE(item(QStringLiteral("searchResults"))->property("currentIndex").toInt(), showAll);
        QVERIFY(save(m_window, QStringLiteral("search_show_all_row.png")));
        QTest::keyClick(m_window, Qt::Key_Return);
        // Both pages have the path /search, so the stack count and the filter tell the new one
        // from the old. The filter value is lower case, unlike the section title.
        QTRY_VERIFY_WITH_TIMEOUT(m_router->stackPaths().count(QStringLiteral("/search")) == 2 && search() &&
                                     search()->filter() == QVariant(QStringLiteral("movies")) &&
                                     !search()->isSearching() && !search()->movieResults().isEmpty(),
                                 20000);
        QCOMPARE(search()->query(), QStringLiteral("a"));
        QCOMPARE(int(search()->movieResults().size()), SearchController::kLimitFiltered);
        QVERIFY(save(m_window, QStringLiteral("search_show_all.png")));
        QVERIFY(QMetaObject::invokeMethod(item(QStringLiteral("searchResults")), "positionViewAtEnd"));
        QTRY_VERIFY_WITH_TIMEOUT(search()->movieResults().size() > SearchController::kLimitFiltered, 20000);
        QVERIFY(m_router->back());
        // An invalid QVariant is the unfiltered search, so this is the first page again, with its
        // own total.
        QTRY_VERIFY_WITH_TIMEOUT(search() && !search()->filter().isValid(), 10000);
        QCOMPARE(search()->sectionCount(QStringLiteral("Movies")), total);
    }

    // The movies screen's search searches movies only.
    void sectionSearchHasItsFilter() {
        QVERIFY(m_router->navigate(AppRouter::Operation::Go, QStringLiteral("/movies")) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(screenOf(QStringLiteral("/movies")), 10000);
        QVERIFY(click(m_window, item(QStringLiteral("navSearch"))));
        QTRY_VERIFY_WITH_TIMEOUT(search(), 10000);
        QCOMPARE(item(QStringLiteral("searchField"))->property("placeholderText").toString(),
                 QStringLiteral("Search movies..."));
        QTRY_VERIFY(focused(QStringLiteral("searchField")));
        type(QStringLiteral("stor"));
        QTRY_VERIFY_WITH_TIMEOUT(!search()->isSearching() && item(QStringLiteral("searchResults")), 20000);
        QVERIFY(search()->liveResults().isEmpty() && search()->seriesResults().isEmpty());
        QTRY_COMPARE(sectionCounts(), QStringList{QString::number(search()->movieResults().size())});
    }
};

QTEST_MAIN(SearchWindowTest)
#include "search_window_test.moc"
