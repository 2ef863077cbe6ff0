// A holder's waits through its Lifetime: the answer or the failure while it lives; once it has
// gone, or was renewed, nothing of it runs after the wait, its failure handlers included.
#include "core/utils/lifetime.h"

#include <QCoro/QCoroSignal>
#include <QObject>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

// Work the test ends by hand: an answer, or a failure.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened(int value);
};

QCoro::Task<int> answerOf(Gate *gate) {
    const int value = co_await qCoro(gate, &Gate::opened);
    if (value < 0)
        throw std::runtime_error("refused");
    co_return value;
}

struct Seen {
    int value = 0;
    int answers = 0;
    int failures = 0;
};

// What a state holder does: await work it does not own, then use its own members.
struct Holder {
    explicit Holder(Seen &into)
        : seen(into) {}
    QCoro::Task<> run(QCoro::Task<int> work) {
        try {
            const int value = co_await m_life(std::move(work));
            seen.value = value;
            ++seen.answers;
        } catch (const std::exception &) {
            ++seen.failures;
        }
    }
    Seen &seen;
    Lifetime m_life;
};

// How the task of a holder's coroutine ended, seen by its caller.
enum class End { Running, Returned, Failed, OwnerGone };

QCoro::Task<> watch(QCoro::Task<> task, End &end) {
    try {
        co_await std::move(task);
        end = End::Returned;
    } catch (const OwnerGone &) {
        end = End::OwnerGone;
    } catch (...) {
        end = End::Failed;
    }
}

} // namespace

class LifetimeTest : public QObject {
    Q_OBJECT

private slots:
    void answersAndFailuresWhileAlive_data() {
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("answers");
        QTest::addColumn<int>("failures");
        QTest::newRow("an answer") << 7 << 1 << 0;
        QTest::newRow("a failure") << -1 << 0 << 1;
    }
    void answersAndFailuresWhileAlive() {
        QFETCH(int, sent);
        QFETCH(int, answers);
        QFETCH(int, failures);
        Gate gate;
        Seen seen;
        Holder holder(seen);
        End end = End::Running;
        auto watching = watch(holder.run(answerOf(&gate)), end);
        emit gate.opened(sent);
        QTRY_VERIFY(end != End::Running);
        QCOMPARE(end, End::Returned);
        QCOMPARE(seen.answers, answers);
        QCOMPARE(seen.failures, failures);
        QCOMPARE(seen.value, answers ? sent : 0);
    }

    // The holder goes while its work is under way: neither the line after the wait nor the failure
    // handler runs, whatever the work ends with.
    void holderGoneWhileWaiting_data() {
        QTest::addColumn<int>("sent");
        QTest::newRow("answered after") << 7;
        QTest::newRow("failed after") << -1;
    }
    void holderGoneWhileWaiting() {
        QFETCH(int, sent);
        Gate gate;
        Seen seen;
        auto holder = std::make_unique<Holder>(seen);
        End end = End::Running;
        auto watching = watch(holder->run(answerOf(&gate)), end);
        holder.reset();
        emit gate.opened(sent);
        QTRY_VERIFY(end != End::Running);
        QCOMPARE(end, End::OwnerGone);
        QCOMPARE(seen.answers, 0);
        QCOMPARE(seen.failures, 0);
    }

    // A renewed life (a sign-out) drops the waits begun before it, and serves those begun after.
    void renewDropsEarlierWaits() {
        Gate before, after;
        Seen seen;
        Holder holder(seen);
        End first = End::Running, second = End::Running;
        auto one = watch(holder.run(answerOf(&before)), first);
        holder.m_life.renew();
        auto two = watch(holder.run(answerOf(&after)), second);
        emit before.opened(1);
        emit after.opened(2);
        QTRY_VERIFY(first != End::Running && second != End::Running);
        QCOMPARE(first, End::OwnerGone);
        QCOMPARE(second, End::Returned);
        QCOMPARE(seen.answers, 1);
        QCOMPARE(seen.value, 2);
    }
};

QTEST_GUILESS_MAIN(LifetimeTest)
#include "lifetime_test.moc"
