// The player screen's rules, driven without a window or media: engine events go in through the
// apply… calls, the engine work that comes out is read from the …Requested signals. Positions go to
// a real preferences file, navigation to a real router.
#include "core/utils/task_wait.h"
#include "data/local/preferences_helper.h"
#include "data/local/watch_position_store.h"
#include "presentation/navigation/app_router.h"
#include "presentation/player/player_controller.h"

#include <QJSEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The default address for most tests. It has the movie/user/password/number form from which the
// controller derives its variants, so the same title with another extension shares its saved
// position.
const QString kMovie = QStringLiteral("http://h:8080/movie/u/p/7.mp4");

// Builds a track as the engine would report it. An empty title or language means the stream did
// not name it, which is what makes the label fall back to the next source.
MediaTrack track(int id, const QString &title, const QString &language, bool selected = false) {
    MediaTrack t;
    t.id = id;
    t.title = title;
    t.language = language;
    t.selected = selected;
    return t;
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function and each row of its _data
// table, so the rows share nothing but the temporary directory. Each test plays the engine's part
// itself: it makes a controller, attaches spies, calls open(), feeds events in and compares the
// requests that came out.
class PlayerControllerTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared before the position store because the store is built on *m_prefs. Members are
    // destroyed in reverse order, so the store goes first even without cleanup().
    std::unique_ptr<PreferencesHelper> m_prefs;
    std::unique_ptr<WatchPositionStore> m_positions;
    std::unique_ptr<AppRouter> m_router;

    // Returns a controller that has its arguments but is not open yet, so a test can attach its
    // spies before open() sends the first request. The services are plain pointers into this
    // fixture, so the controller must be gone before cleanup() resets them. Tests keep it in a
    // local variable, which ends with the test function, also when a failed check returns early.
    std::unique_ptr<PlayerController> makeController(const QVariantMap &args = {{"url", kMovie}}) {
        auto controller = std::make_unique<PlayerController>(
            PlayerController::Services{m_positions.get(), m_router.get(), &m_prefs->appSettings()});
        controller->setRouteArgs(args);
        return controller;
    }

private slots:
    void init() {
        // Numbers the preferences files p1.ini, p2.ini and so on across the whole run. With one
        // shared name, a position or subtitle choice saved by one row would be found by the next.
        static int counter = 0;
        m_prefs =
            std::make_unique<PreferencesHelper>(m_dir.filePath(QStringLiteral("p%1.ini").arg(++counter)));
        // Wait here until the preferences have initialised: the store below is built on them, and
        // tests write and read settings straight away.
        TaskWait::waitFor(m_prefs->init(), 10000);
        m_positions = std::make_unique<WatchPositionStore>(*m_prefs);
        m_router = std::make_unique<AppRouter>(nullptr);
    }

    // Takes the fixture down from the user to the used: the store refers to the preferences, so it
    // must go before them.
    void cleanup() {
        m_positions.reset();
        m_prefs.reset();
        m_router.reset();
    }

    // Times under an hour read mm:ss with both parts padded, longer ones h:mm:ss with the hours
    // unpadded. For example 3725 = 1 × 3600 + 2 × 60 + 5 gives "1:02:05".
    void fmt_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << "00:00";
        QTest::newRow("65 s") << 65.0 << "01:05";
        // Fractions are dropped, not rounded: rounding 59.9 would show "01:00" before the minute
        // is reached.
        QTest::newRow("fraction cut") << 59.9 << "00:59";
        QTest::newRow("one hour") << 3600.0 << "1:00:00";
        QTest::newRow("3725 s") << 3725.0 << "1:02:05";
        QTest::newRow("ten hours") << 36000.0 << "10:00:00";
    }

    void fmt() {
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        QCOMPARE(PlayerRules::fmt(seconds), expected);
    }

    // Pins the offered speeds, their order and their labels together. Whole and half speeds keep
    // one decimal, while 1.25 needs two.
    void speedLabels() {
        QStringList labels;
        for (const QVariant &rate : PlayerController::speeds())
            labels << PlayerController::speedLabel(rate.toDouble());
        // The extra parentheses keep the preprocessor from splitting the braced list at its commas
        // into further macro arguments. The QVariantList comparisons below need them for the same
        // reason.
        QCOMPARE(labels, (QStringList{"0.5x", "1.0x", "1.25x", "1.5x", "2.0x"}));
    }

    // A label comes from the title, then from the language, then from a number: "Main" wins over
    // "eng", "ara" alone reads "Arabic", and a track with neither becomes "Audio 3".
    void trackLabels() {
        auto controller = makeController();
        controller->open();
        controller->tracks()->apply({track(1, "Main", "eng"), track(2, "", "ara", true), track(3, "", "")},
                                    {track(4, "", "xyz"), track(5, "", "en")});
        // What QML reads: the models' roles.
        const auto column = [](QAbstractItemModel *model, const QByteArray &role) {
            QVariantList values;
            // Looks the role number up by its name, the way a QML delegate refers to it, so a
            // renamed role fails here although the C++ side would still compile.
            const int key = model->roleNames().key(role, -1);
            for (int row = 0; row < model->rowCount(); ++row)
                values << model->data(model->index(row, 0), key);
            return values;
        };
        // Language codes read as names; an unknown code stays as it came.
        QCOMPARE(column(controller->tracks()->audioModel(), "label"),
                 (QVariantList{"Main", "Arabic", "Audio 3"}));
        QCOMPARE(column(controller->tracks()->audioModel(), "trackId"), (QVariantList{1, 2, 3}));
        QCOMPARE(column(controller->tracks()->audioModel(), "selected"), (QVariantList{false, true, false}));
        QCOMPARE(column(controller->tracks()->subtitleModel(), "label"),
                 (QVariantList{"Off", "xyz", "English"}));
        // The subtitle model puts a row of its own, with id 0, before the engine's tracks. That 0
        // is also what chooseSubtitle() takes to turn subtitles off.
        QCOMPARE(column(controller->tracks()->subtitleModel(), "trackId"), (QVariantList{0, 4, 5}));
        // Neither subtitle track was reported as selected, so the "Off" row has to carry the mark.
        QCOMPARE(column(controller->tracks()->subtitleModel(), "selected"),
                 (QVariantList{true, false, false}));
        QCOMPARE(controller->tracks()->audioModel()->property("count").toInt(), 3);

        // Choosing asks the engine for that track and closes the panel.
        controller->tracks()->toggle();
        QSignalSpy chosen(controller->tracks(), &TrackChoice::audioRequested);
        // Row 1 holds the track with id 2. The request must carry the id, since row numbers mean
        // nothing to the engine.
        controller->tracks()->chooseAudio(controller->tracks()->audioRows().at(1).trackId);
        QCOMPARE(chosen.takeFirst().at(0).toInt(), 2);
        QVERIFY(!controller->tracks()->isOpen());
    }

    // Subtitles can be turned off, and the last choice (off, or a language) decides for the next
    // title, whatever track number the engine kept from the last one.
    void subtitleChoiceCarriesAsALanguage_data() {
        QTest::addColumn<int>("chosen"); // in the first title
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<int>("requested"); // in the next title; -1: nothing asked
        // The next title arrives with its Arabic track already selected by the engine, so a
        // remembered "off" has to be requested explicitly as 0.
        QTest::newRow("off") << 0 << "off" << 0;
        // The choice is stored as "en", but the next title labels its track "eng". The two- and
        // three-letter codes must match as one language for track 8 to be requested.
        QTest::newRow("english") << 5 << "en" << 8;
        // A remembered language that the next title lacks turns subtitles off instead of leaving
        // the engine's own pick, track 7, running.
        QTest::newRow("an unknown code as written") << 4 << "xyz" << 0; // the next title has no xyz
    }
    // Two controllers stand for two titles. They share only the fixture's services, so the choice
    // can reach the second one only through the saved setting.
    void subtitleChoiceCarriesAsALanguage() {
        QFETCH(int, chosen);
        QFETCH(QString, remembered);
        QFETCH(int, requested);
        auto first = makeController();
        first->open();
        first->tracks()->apply({}, {track(4, "", "xyz"), track(5, "", "en", true)});
        // Attached after apply(), so that only the request made by the choice below is counted. In
        // the "english" row track 5 is already selected, and choosing it must still send a
        // request.
        QSignalSpy asked(first->tracks(), &TrackChoice::subtitleRequested);
        first->tracks()->chooseSubtitle(chosen);
        QCOMPARE(asked.takeFirst().at(0).toInt(), chosen);
        QCOMPARE(m_prefs->appSettings().subtitleLanguage(), remembered);

        auto next = makeController({{"url", QStringLiteral("http://h/movie/u/p/8.mkv")}});
        // Attached before open(), so a request sent too early, before the tracks are known, would
        // be counted as well.
        QSignalSpy nextAsked(next->tracks(), &TrackChoice::subtitleRequested);
        next->open();
        next->tracks()->apply({}, {track(7, "", "ara", true), track(8, "", "eng")});
        QCOMPARE(nextAsked.size(), requested < 0 ? 0 : 1);
        if (requested >= 0)
            QCOMPARE(nextAsked.first().at(0).toInt(), requested);
        // The list comes again, now with English selected, as after a change by the user. In the
        // "off" row this contradicts the remembered choice, and still no second request may
        // follow.
        next->tracks()->apply({}, {track(7, "", "ara"), track(8, "", "eng", true)});
        QCOMPARE(nextAsked.size(), requested < 0 ? 0 : 1); // once a title: the user may change it
    }

    // A saved position is restored once the duration is known and longer than it.
    void resume_data() {
        QTest::addColumn<int>("saved");
        QTest::addColumn<QList<double>>("durations");
        QTest::addColumn<QList<double>>("seeks");
        // Ten seconds is the last position that counts as not worth restoring, 11 the first that
        // is. A duration of 0 means the length is not known yet.
        QTest::newRow("10 s is not restored") << 10 << QList<double>{0, 30} << QList<double>{};
        // The first report of 0 must not use up the restore: the seek waits for 30, which is
        // longer than 11.
        QTest::newRow("11 s once the duration is known") << 11 << QList<double>{0, 30} << QList<double>{11};
        // With 30 s saved and a length of 20 s, the seek would land past the end, so playback
        // starts from the beginning.
        QTest::newRow("not beyond a shorter duration") << 30 << QList<double>{20} << QList<double>{};
        QTest::newRow("once, not on every refinement")
            << 30 << QList<double>{60, 61, 62} << QList<double>{30};
    }

    void resume() {
        QFETCH(int, saved);
        QFETCH(QList<double>, durations);
        QFETCH(QList<double>, seeks);
        // Saved under the mkv variant: all variants share one position.
        m_positions->savePosition(QStringLiteral("http://h:8080/movie/u/p/7.mkv"), saved, 100);
        auto controller = makeController();
        QSignalSpy seek(controller->session(), &StreamSession::seekRequested);
        controller->open();
        // The periodic save runs from open() on, before any duration or position has come in.
        QVERIFY(controller->isSaveTimerActive());
        for (double d : durations)
            controller->applyDuration(d);
        // The whole list is compared, so a surplus or repeated seek fails just as a missing one
        // does.
        QList<double> asked;
        for (const auto &call : seek)
            asked << call.at(0).toDouble();
        QCOMPARE(asked, seeks);
    }

    void saveRules_data() {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        // An empty value means the entry was removed. That differs from the old 50 and 200 still
        // being there, which means the save left it alone.
        QTest::addColumn<std::optional<int>>("storedPosition"); // after a stored 50 s
        QTest::addColumn<std::optional<int>>("storedDuration");
        // Too early to be worth saving, so the earlier entry survives whole: it is neither
        // overwritten with 9 nor removed.
        QTest::newRow("9 s never saved") << 9.9 << 100.0 << std::optional<int>(50) << std::optional<int>(200);
        // Both numbers are cut to whole seconds: 42.7 becomes 42 and 100.4 becomes 100.
        QTest::newRow("whole seconds") << 42.7 << 100.4 << std::optional<int>(42) << std::optional<int>(100);
        // The limit itself still counts as unfinished: 95 / 100 is saved, and only a larger share,
        // as in the next row, counts as watched and removes the entry.
        QTest::newRow("exactly 95 %") << 95.0 << 100.0 << std::optional<int>(95) << std::optional<int>(100);
        QTest::newRow("96 % removes") << 96.0 << 100.0 << std::optional<int>() << std::optional<int>();
        // Without a length no share can be worked out, so the position is saved, and the known 200
        // is kept instead of being replaced by 0.
        QTest::newRow("unknown duration") << 30.0 << 0.0 << std::optional<int>(30) << std::optional<int>(200);
    }

    void saveRules() {
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(std::optional<int>, storedPosition);
        QFETCH(std::optional<int>, storedDuration);
        m_positions->savePosition(kMovie, 50, 200);
        auto controller = makeController();
        controller->open();
        controller->applyDuration(duration);
        // The stored 50 may have caused a seek request above, but no engine answers it here. The
        // position reported on this line is therefore the one that gets saved.
        controller->session()->applyPosition(position);
        controller->saveCurrentPosition();
        QCOMPARE(m_positions->getPosition(kMovie), storedPosition);
        QCOMPARE(m_positions->getDuration(kMovie), storedDuration);
    }

    // Closing saves the last position by itself, cut from 123.4 to 123. Events the engine still
    // delivers afterwards must change neither the state nor the screen.
    void closingSavesOnceAndIgnoresLaterEvents() {
        auto controller = makeController();
        controller->open();
        controller->applyDuration(600);
        controller->session()->applyPosition(123.4);
        controller->close();
        QCOMPARE(m_positions->getPosition(kMovie), std::optional<int>(123));
        // Attached after close(), so the signals of closing itself are not counted.
        QSignalSpy changed(controller.get(), &PlayerController::changed);
        controller->session()->applyPosition(200);
        controller->session()->applyError(QStringLiteral("late"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(controller->position(), 123.4);
    }

    // A new address resumes from its own saved position; the old address keeps how far it got.
    void changeOfAddress() {
        const QString second = QStringLiteral("http://h:8080/series/u/p/9.mkv");
        m_positions->savePosition(kMovie, 40, 100);
        m_positions->savePosition(second, 25, 100);
        auto controller = makeController();
        QSignalSpy opened(controller->session(), &StreamSession::openRequested);
        QSignalSpy stopped(controller->session(), &StreamSession::stopRequested);
        QSignalSpy seek(controller->session(), &StreamSession::seekRequested);
        controller->open();
        controller->applyDuration(100);
        // Moves past the restored 40, so the check after the change can tell a fresh save of 60
        // from the old entry.
        controller->session()->applyPosition(60);
        // Moves the session on to its second variant, so that the return to index 0 for the new
        // address can be seen.
        controller->session()->applyError(QStringLiteral("the first variant failed"));
        QCOMPARE(controller->session()->currentUrlIndex(), 1);

        // The address is the same as the one given before, although the session has meanwhile
        // moved on to another variant. Taking this for a new address would interrupt playback.
        controller->setRouteArgs({{"url", kMovie}, {"title", "Same"}});
        QCOMPARE(stopped.count(), 0); // the same address changes nothing

        // On an open controller, new arguments do the whole change: the old stream is stopped, its
        // 60 s are saved under the old address, position, duration and variant index are reset,
        // and the new address is opened.
        controller->setRouteArgs({{"url", second}, {"title", "E2"}});
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(m_positions->getPosition(kMovie), std::optional<int>(60));
        QCOMPARE(controller->title(), QStringLiteral("E2"));
        QCOMPARE(controller->session()->currentUrlIndex(), 0);
        QCOMPARE(controller->position(), 0.0);
        QCOMPARE(controller->duration(), 0.0);
        QVERIFY(controller->session()->isBuffering());
        QCOMPARE(opened.last().at(0).toString(), second);
        // The new stream's length sets off its own restore. The two seeks in all are 40 for the
        // first address and 25 for the second; the 60 reached in the old one must not carry over.
        controller->applyDuration(100);
        QCOMPARE(seek.count(), 2);
        QCOMPARE(seek.at(0).at(0).toDouble(), 40.0);
        QCOMPARE(seek.at(1).at(0).toDouble(), 25.0);
    }

    // Each error moves on to the next variant without telling the user. Only when the last one has
    // failed does the error show.
    void fallbackThroughVariants() {
        auto controller = makeController({{"url", "http://h/movie/u/p/7.mp4"}});
        QSignalSpy opened(controller->session(), &StreamSession::openRequested);
        controller->open();
        const QStringList urls = controller->session()->urls();
        QCOMPARE(urls.size(), 5);
        // open() has already tried variant 0, so four errors open variants 1 to 4. The fifth
        // error, below, finds none left.
        for (int i = 1; i < urls.size(); ++i)
            controller->session()->applyError(QStringLiteral("404"));
        QVERIFY(!controller->session()->hasError());
        controller->session()->applyError(QStringLiteral("404"));
        QVERIFY(controller->session()->hasError());
        QVERIFY(!controller->session()->isBuffering());
        QStringList tried;
        for (const auto &call : opened)
            tried << call.at(0).toString();
        // Comparing the full list proves the order, that no variant was tried twice, and that the
        // final error opened nothing more.
        QCOMPARE(tried, urls);

        // Retrying starts over from the first variant, not from the one that failed last.
        controller->retry();
        QVERIFY(!controller->session()->hasError());
        QVERIFY(controller->session()->isBuffering());
        QCOMPARE(controller->session()->currentUrlIndex(), 0);
        QCOMPARE(opened.last().at(0).toString(), urls.first());
    }

    void seekBounds_data() {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<double>("target");
        QTest::newRow("back from 5 s to zero") << 5.0 << 100.0 << false << 0.0;
        QTest::newRow("back 10 s") << 50.5 << 100.0 << false << 40.5;
        QTest::newRow("forward 10 s") << 50.5 << 100.0 << true << 60.5;
        // 95 + 10 would be 105, so the target is held at the length, 100.
        QTest::newRow("forward from 5 s before the end") << 95.0 << 100.0 << true << 100.0;
        // A length of 0 means unknown and must not act as an upper bound, or each step forward
        // would jump to the start: 5 + 10 gives 15.
        QTest::newRow("forward, length unknown") << 5.0 << 0.0 << true << 15.0;
    }

    void seekBounds() {
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(bool, forward);
        QFETCH(double, target);
        auto controller = makeController();
        controller->open();
        controller->applyDuration(duration);
        controller->session()->applyPosition(position);
        QSignalSpy seek(controller->session(), &StreamSession::seekRequested);
        forward ? controller->seekForward() : controller->seekBackward();
        QCOMPARE(seek.count(), 1);
        QCOMPARE(seek.first().at(0).toDouble(), target);
        QVERIFY(forward ? controller->showForwardRipple() : controller->showBackwardRipple());
        // The ripple ends on its own after a while. QTRY_VERIFY keeps the event loop running until
        // it does.
        QTRY_VERIFY(!controller->showForwardRipple() && !controller->showBackwardRipple());
    }

    void progressBar() {
        auto controller = makeController();
        controller->open();
        // With the length still 0 the bar must read 0 and not the result of a division by zero.
        QCOMPARE(controller->progress(), 0.0); // no duration yet
        controller->applyDuration(200);
        controller->session()->applyPosition(50);
        QCOMPARE(controller->progress(), 0.25);
        QSignalSpy seek(controller->session(), &StreamSession::seekRequested);
        controller->progressDragStart(0.3);
        controller->session()->applyPosition(51); // not taken while the bar is dragged
        controller->progressDragChange(0.123456789);
        // Neither the engine's 51 nor the drag moves the position, while the bar follows the
        // finger with its exact fraction.
        QCOMPARE(controller->position(), 50.0);
        QCOMPARE(controller->progress(), 0.123456789);
        // Only the release seeks: 0.123456789 × 200 = 24.6913578, cut to 24.691. The drag's start
        // at 0.3 would have asked for 60, so checking the first request also shows that it sent
        // none.
        controller->progressDragEnd();
        QVERIFY(!controller->isSeeking());
        QCOMPARE(seek.first().at(0).toDouble(), 24.691); // whole milliseconds, truncated
    }

    // Space held under 300 ms toggles play and pause; held longer it plays at 2x until released,
    // then returns to the chosen speed without toggling.
    void spaceHold() {
        auto controller = makeController();
        controller->open();
        QSignalSpy rate(controller.get(), &PlayerController::rateRequested);
        QSignalSpy toggle(controller->session(), &StreamSession::playOrPauseRequested);
        controller->setSpeed(1.5);

        QVERIFY(controller->handleKeyPress(Qt::Key_Space));
        // The toggle belongs to the release, because at the press it is not yet known whether this
        // will be a tap or a hold.
        QVERIFY(controller->handleKeyRelease(Qt::Key_Space));
        QCOMPARE(toggle.count(), 1);
        QVERIFY(!controller->speedBoost());

        QVERIFY(controller->handleKeyPress(Qt::Key_Space));
        QVERIFY(controller->handleKeyPress(Qt::Key_Space, true)); // the key's auto-repeat
        // Some platforms send a release with every auto-repeat. Taking it for the real one would
        // end the hold early and toggle playback.
        QVERIFY(!controller->handleKeyRelease(Qt::Key_Space, true));
        // The boost is started by a timer, so the event loop has to run before it shows.
        QTRY_VERIFY(controller->speedBoost());
        QCOMPARE(rate.last().at(0).toDouble(), 2.0);
        QCOMPARE(controller->speedText(), QStringLiteral("1.5x")); // the badge keeps the chosen speed
        QVERIFY(controller->handleKeyRelease(Qt::Key_Space));
        QVERIFY(!controller->speedBoost());
        QCOMPARE(rate.last().at(0).toDouble(), 1.5);
        QCOMPARE(controller->speed(), 1.5);
        QCOMPARE(toggle.count(), 1);
    }

    // A stream played to its end forgets its position, even when only its programme gives its
    // length; play then opens it again from the start, a seek back from where it asks.
    void endOfStream() {
        m_positions->savePosition(kMovie, 50, 0);
        // The caller gives a length of 24 s, which stands in while the engine reports 0. The saved
        // 50 lies beyond it and is not restored.
        auto controller = makeController({{"url", kMovie}, {"duration", 24}});
        QSignalSpy open(controller->session(), &StreamSession::openRequested);
        QSignalSpy playPause(controller->session(), &StreamSession::playOrPauseRequested);
        QSignalSpy seek(controller->session(), &StreamSession::seekRequested);
        controller->open();
        controller->applyDuration(0);
        controller->session()->applyPosition(23);
        controller->session()->applyEnded();
        QVERIFY(controller->hasEnded());
        QCOMPARE(m_positions->getPosition(kMovie), std::nullopt);
        controller->saveCurrentPosition(); // the timer's or the closing save
        QCOMPARE(m_positions->getPosition(kMovie), std::nullopt);

        // An ended stream has nothing to resume, so play sends a new open request in place of play
        // or pause.
        controller->togglePlayPause();
        QCOMPARE(playPause.count(), 0);
        QCOMPARE(open.count(), 2);
        QCOMPARE(open.last().at(0).toString(), open.first().at(0).toString());
        QVERIFY(!controller->hasEnded());
        controller->applyDuration(24);
        QCOMPARE(seek.count(), 0); // from the start, not from the removed position

        controller->session()->applyPosition(23);
        controller->session()->applyEnded();
        // The step counts from the end: 24 − 10 = 14, where the last reported position would give
        // 23 − 10 = 13. The stream has to be opened again first, so the seek is checked once the
        // new length is in.
        controller->seekBackward();
        QCOMPARE(open.count(), 3);
        controller->applyDuration(24);
        QCOMPARE(seek.count(), 1);
        QCOMPARE(seek.last().at(0).toDouble(), 14.0); // from the end, where the knob stands
    }

    // Played to its end: the engine's length drops to nothing there, the times and the bar show the
    // whole movie, not "00:44 / 00:00" with the knob at the start.
    void endShowsTheWholeLength() {
        auto controller = makeController();
        controller->open();
        controller->applyDuration(45);
        controller->session()->applyPosition(44.2);
        controller->session()->applyEnded();
        // After the end, the engine's zeros for length and position must not replace the 45 s. The
        // bar stands at exactly 1.0, not at 44.2 / 45.
        controller->applyDuration(0);
        controller->session()->applyPosition(0);
        QCOMPARE(controller->duration(), 45.0);
        QCOMPARE(controller->progress(), 1.0);
        QCOMPARE(controller->positionText(), controller->durationText());
    }

    // A live channel: no seeking, no speeds, no timeline.
    void liveHasNoTimeline() {
        // The address is an ordinary movie's: only the "live" argument makes the difference, and
        // without it, as the last check shows, the controller is not live.
        auto controller = makeController({{"url", kMovie}, {"live", true}});
        QVERIFY(controller->isLive());
        controller->open();
        controller->applyDuration(0);
        controller->session()->applyPosition(30);
        QSignalSpy seek(controller->session(), &StreamSession::seekRequested);
        QSignalSpy rate(controller.get(), &PlayerController::rateRequested);
        controller->seekForward();
        controller->seekBackward();
        controller->setSpeed(2.0);
        controller->startSpeedBoost();
        controller->progressDragStart(0.5);
        controller->progressDragEnd();
        QCOMPARE(seek.count(), 0);
        QCOMPARE(rate.count(), 0);
        QVERIFY(!makeController()->isLive());
    }

    // A live channel that played and then ends has lost its server: it is opened again, not
    // shown as ended.
    void liveEndIsALoss() {
        auto controller = makeController({{"url", kMovie}, {"live", true}});
        QSignalSpy open(controller->session(), &StreamSession::openRequested);
        controller->open();
        // These three events make the channel count as having played, which is what turns the end
        // that follows into a lost connection.
        controller->session()->applyBuffering(false);
        controller->session()->applyPlaying(true);
        controller->session()->applyPosition(5);
        controller->session()->applyEnded();
        QVERIFY(!controller->hasEnded());
        QVERIFY(controller->session()->connection()->isReconnecting());
        // The second opening is requested within applyEnded() itself; the event loop has not run
        // in between.
        QCOMPARE(open.count(), 2);
        controller->session()->applyEnded(); // a failed opening's end changes nothing
        QVERIFY(!controller->hasEnded());
    }

    // A recording's length comes from its programme while the stream reports none.
    void lengthFromTheCaller() {
        auto controller = makeController({{"url", kMovie}, {"duration", 5400}});
        // The caller's length is there before open(), so the times can be shown from the start.
        QCOMPARE(controller->duration(), 5400.0);
        controller->open();
        controller->applyDuration(0);
        QCOMPARE(controller->durationText(), QStringLiteral("1:30:00"));
        // As soon as the stream reports a length of its own, that one wins, even when it is far
        // shorter.
        controller->applyDuration(24);
        QCOMPARE(controller->duration(), 24.0);
    }

    // The picture is shown as it is; only the brightness drag dims it.
    void pictureStartsUndimmed() {
        auto controller = makeController();
        PlaybackOverlay *overlay = controller->overlay();
        QCOMPARE(overlay->brightness(), 1.0);
        QCOMPARE(overlay->dimOpacity(), 0.0);
        overlay->onVerticalDragStart(false, 100);
        // From 100 to 550 is 450 of a height of 900, so brightness falls by 0.5 from 1.0. The
        // dimming layer is weaker than the lost brightness: 0.35 at half.
        overlay->onVerticalDragUpdate(false, 550, 900); // down by half the height
        overlay->onVerticalDragEnd();
        QCOMPARE(overlay->brightness(), 0.5);
        QVERIFY(qFuzzyCompare(overlay->dimOpacity(), 0.35));
    }

    // Escape closes the tracks panel first, then leaves the screen.
    void escapeClosesTheInnermost() {
        auto controller = makeController();
        controller->open();
        // Puts a screen below the player, so that leaving it has a place to return to.
        m_router->go(QStringLiteral("/home"));
        m_router->push(QStringLiteral("/player"));
        controller->tracks()->toggle();
        QVERIFY(controller->handleKeyPress(Qt::Key_Escape));
        QVERIFY(!controller->tracks()->isOpen());
        QCOMPARE(m_router->currentPath(), QStringLiteral("/player"));
        // With the panel closed there is nothing inner left. closeInner() reports that by
        // returning false, and the next Escape leaves the screen.
        QVERIFY(!controller->closeInner());
        QVERIFY(controller->handleKeyPress(Qt::Key_Escape));
        QCOMPARE(m_router->currentPath(), QStringLiteral("/home"));
    }

    void lockSwallowsInput() {
        auto controller = makeController();
        controller->open();
        m_router->go(QStringLiteral("/home"));
        m_router->push(QStringLiteral("/player"));
        controller->overlay()->lock();
        QSignalSpy seek(controller->session(), &StreamSession::seekRequested);
        // The key is reported as handled although it does nothing, so it does not travel on to
        // another handler.
        QVERIFY(controller->handleKeyPress(Qt::Key_Right));
        controller->overlay()->toggleControls();
        controller->systemBack();
        QCOMPARE(seek.count(), 0);
        QVERIFY(controller->overlay()->showControls());
        // Still two screens: the system's back was swallowed as well. After unlock() the same call
        // leaves the player.
        QCOMPARE(m_router->depth(), 2);
        controller->overlay()->unlock();
        controller->systemBack();
        QCOMPARE(m_router->currentPath(), QStringLiteral("/home"));
    }

    // Without a screen to return to, back goes to the caller's back route, read as the router
    // reads it: "/home" when none is given.
    void backWithoutScreenBelow_data() {
        QTest::addColumn<QVariant>("backRoute");
        QTest::addColumn<QString>("expected");
        QTest::newRow("given") << QVariant(QStringLiteral("/live")) << "/live";
        QTest::newRow("missing") << QVariant() << "/home";
        // A null is a valid QVariant, so unlike the missing case it does get into the arguments,
        // and it must still lead to "/home".
        QTest::newRow("null") << QVariant::fromValue(nullptr) << "/home";
    }
    void backWithoutScreenBelow() {
        QFETCH(QVariant, backRoute);
        QFETCH(QString, expected);
        m_router->go(QStringLiteral("/player"));
        QVariantMap args{{"url", kMovie}};
        if (backRoute.isValid())
            args.insert("backRoute", backRoute);
        auto controller = makeController(args);
        QCOMPARE(controller->backRoute(), expected);
        controller->open();
        controller->goBack();
        // The back route replaces the whole stack. Had it been pushed, "/player" would remain
        // below it.
        QCOMPARE(m_router->stackPaths(), QStringList{expected});
    }

    void nextAndPrevious() {
        // Declared before the controller and so destroyed after it: the controller holds a
        // function that belongs to this engine.
        QJSEngine js;
        js.globalObject().setProperty("calls", 0);
        const QJSValue next = js.evaluate(QStringLiteral("(function() { calls += 1 })"));
        auto controller = makeController({{"url", kMovie}, {"onNext", QVariant::fromValue(next)}});
        QVERIFY(controller->hasNext());
        QVERIFY(!controller->hasPrevious());
        // Without an onPrevious callback this must do nothing; the count of 1 below comes from
        // next() alone.
        controller->previous();
        controller->next();
        QCOMPARE(js.globalObject().property("calls").toInt(), 1);
    }

    // In an episode's last 10 s the next one is announced, counting down, and plays at the end;
    // Cancel (or Escape) lets the episode end as any other; the setting turns it off.
    void nextEpisodeCountdown_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("plays");
        QTest::newRow("on") << "on" << false << true;
        QTest::newRow("cancelled") << "on" << true << false;
        QTest::newRow("setting off") << "off" << false << false;
    }
    void nextEpisodeCountdown() {
        QFETCH(QString, setting);
        QFETCH(bool, cancel);
        QFETCH(bool, plays);
        // Set before the controller is made, so the choice applies to the episode from its start.
        m_prefs->appSettings().setNextEpisode(setting);
        QJSEngine js;
        js.globalObject().setProperty("calls", 0);
        const QJSValue next = js.evaluate(QStringLiteral("(function() { calls += 1 })"));
        auto controller = makeController({{"url", kMovie}, {"onNext", QVariant::fromValue(next)}});
        controller->open();
        controller->applyDuration(600);
        controller->session()->applyPosition(500);
        QCOMPARE(controller->nextCountdown(), -1);
        controller->session()->applyPosition(590.5);
        // 600 − 590.5 leaves 9.5 s, rounded up to 10. At 500 there were 100 s left, outside the
        // announced range, hence −1.
        QCOMPARE(controller->nextCountdown(), setting == u"on" ? 10 : -1);
        if (cancel)
            QVERIFY(controller->handleKeyPress(Qt::Key_Escape));
        controller->session()->applyPosition(597.2);
        // 2.8 s are left, shown as 3. After a cancel the later position must not bring the
        // announcement back.
        QCOMPARE(controller->nextCountdown(), plays ? 3 : -1);
        controller->session()->applyEnded();
        QCOMPARE(js.globalObject().property("calls").toInt(), plays ? 1 : 0);
        QCOMPARE(m_router->stackPaths().isEmpty(), true); // Escape cancelled, it did not leave
    }
};

// Runs the tests with a QCoreApplication: no display is needed, yet there is an event loop for the
// timers the QTRY_ checks wait on. The .moc include below is needed because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(PlayerControllerTest)
#include "player_controller_test.moc"
