#pragma once

#include "core/utils/lifetime.h"

#include <QCoro/QCoroTask>
#include <QtGlobal>

#include <exception>
#include <memory>
#include <utility>

// Where a list shown page by page stands: the last page shown, whether more may follow, and which
// list the pages belong to. Every new list (a category, a search, an order) restarts it; a page
// that arrives for a list no longer shown is dropped. The catalogue sections and the live channel
// list page through it.
class PageCursor {
public:
    explicit PageCursor(int pageSize)
        : m_pageSize(pageSize) {}

    int pageSize() const { return m_pageSize; }
    int page() const { return m_page; }
    bool hasMore() const { return m_hasMore; }
    bool isLoadingMore() const { return m_loadingMore; }
    quint64 generation() const { return m_generation; }
    bool isCurrent(quint64 generation) const { return generation == m_generation; }

    // A new list begins; what is still on its way for the lists before is dropped when it arrives.
    quint64 restart() {
        m_loadingMore = false;
        return ++m_generation;
    }
    // Back to the start, before any list.
    void reset() {
        restart();
        m_page = 0;
        m_hasMore = true;
    }
    // The new list's first page is shown: more may follow when it was full (never for a list
    // read whole).
    void firstPageShown(qsizetype rows, bool whole = false) {
        m_page = 0;
        m_hasMore = !whole && rows >= m_pageSize;
    }

    // The next page: fetch(offset, limit) gives its rows, append(rows) shows them while their list
    // is still the one shown, changed() tells that loading began or ended, failed(error) that the
    // page could not be read (it is asked for again next time). Nothing happens while a page is on
    // its way or when none is left; nothing touches the owner once its `life` has ended.
    template <typename Fetch, typename Append, typename Changed, typename Failed>
    QCoro::Task<> loadNext(const Lifetime &life, Fetch fetch, Append append, Changed changed, Failed failed) {
        if (m_loadingMore || !m_hasMore)
            co_return;
        const quint64 generation = m_generation;
        const int page = m_page + 1;
        m_loadingMore = true;
        changed();
        // Named: a temporary inside a co_await expression is destroyed twice by GCC 12.
        auto rows = fetch(page * m_pageSize, m_pageSize);
        try {
            auto shown = co_await life(std::move(rows));
            if (generation == m_generation) {
                m_page = page;
                m_hasMore = shown.size() >= m_pageSize;
                append(std::move(shown));
            }
        } catch (const std::exception &) {
            failed(std::current_exception());
        }
        if (generation == m_generation)
            m_loadingMore = false;
        changed();
    }

private:
    int m_pageSize;
    int m_page = 0;
    bool m_hasMore = true;
    bool m_loadingMore = false;
    quint64 m_generation = 0;
};
