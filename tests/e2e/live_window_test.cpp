// The real program in a real window against the demo provider: the live screen picks a category
// and a channel and plays it, falls back over the addresses, shows the error panel, the lock, the
// fit label, the volume label and the PIN dialog; leaving it while a stream loads leaves no
// player threads behind. Screenshots go to build/screenshots/.
#include "data/local/favorites_db.h"
#include "player/video_item.h"
#include "presentation/live/live_player_controller.h"
#include "presentation/live/live_provider.h"
#include "presentation/parental/pin_helper.h"
#include "presentation/settings/settings_provider.h"
#include "presentation/shared/message_bar.h"
#include "window_support.h"
#include "window_test.h"

#include <QDir>
#include <QRegularExpression>

#include <memory>

using namespace WindowSupport;

namespace {

constexpr int kPlayTimeoutMs = 30000;

} // namespace

class LiveWindowTest : public WindowTest {
    Q_OBJECT

    LiveProvider *m_live = nullptr;

    LivePlayerController *player() {
        QQuickItem *screen = item(QStringLiteral("/live"));
        return screen ? screen->property("player").value<LivePlayerController *>() : nullptr;
    }

    bool openLive() {
        if (m_router->navigate(AppRouter::Operation::Push, QStringLiteral("/live")) < 0)
            return false;
        // Input reaches the screen once its entry transition is over.
        return QTest::qWaitFor(
            [&] {
                return item(QStringLiteral("/live")) && player() &&
                       item(QStringLiteral("/live"))->opacity() == 1.0;
            },
            10000);
    }

    bool leaveLive() {
        QPointer<QQuickItem> screen = item(QStringLiteral("/live"));
        QTest::keyClick(m_window, Qt::Key_Left, Qt::AltModifier); // the system back
        return QTest::qWaitFor([&] { return !screen; }, 10000);
    }

    // Taps a channel row, scrolled into view first.
    bool tapChannel(qint64 streamId) {
        const QList<LiveChannelModel> channels = m_live->channelList();
        int row = -1;
        for (int i = 0; i < channels.size(); ++i) {
            if (channels[i].streamId == streamId)
                row = i;
        }
        QQuickItem *list = item(QStringLiteral("channelList"));
        if (row < 0 || !list)
            return false;
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row),
                                  Q_ARG(int, 0 /* Beginning */));
        const QString name = QStringLiteral("channel_%1").arg(streamId);
        if (!QTest::qWaitFor([&] { return item(name) != nullptr; }, 5000))
            return false;
        return click(m_window, item(name));
    }

    // Shows the controls again (they fade while playing) and taps one of them.
    bool tapControl(const QString &name) {
        player()->overlay()->resetHideTimer();
        if (!QTest::qWaitFor(
                [&] { return item(name) && item(QStringLiteral("liveControls"))->opacity() == 1.0; }, 5000))
            return false;
        return click(m_window, item(name));
    }

private slots:
    void initTestCase() {
        QCOMPARE(startProvider(), QString());
        QCOMPARE(startWindow(QSize(1600, 900)), QString());
        m_live = m_session.root()->holder<LiveProvider>();
    }

    void cleanupTestCase() { stopWindow(); }

    void categoryThenChannelPlays() {
        QVERIFY(openLive());
        QTRY_VERIFY_WITH_TIMEOUT(m_live->categoriesLoaded() && m_live->channels()->rowCount() > 0, 30000);
        QTRY_VERIFY(item(QStringLiteral("selectChannelText")));
        QVERIFY(save(m_window, QStringLiteral("live_screen.png")));

        // Channel 1's category, then channel 1 in it.
        const std::optional<LiveChannelModel> first = [&]() -> std::optional<LiveChannelModel> {
            for (const LiveChannelModel &c : m_live->channelList())
                if (c.streamId == 1)
                    return c;
            return std::nullopt;
        }();
        QVERIFY(first && !first->categoryId.isEmpty());
        const QString categoryTile = QStringLiteral("category_") + first->categoryId;
        QTRY_VERIFY(item(categoryTile));
        QVERIFY(click(m_window, item(categoryTile)));
        QTRY_VERIFY_WITH_TIMEOUT(m_live->selectedCategoryId() == first->categoryId && !m_live->isLoading(),
                                 10000);
        QVERIFY(!m_live->hasMoreChannels());
        QVERIFY(tapChannel(1));
        QTRY_COMPARE(m_live->selectedChannelModel().value_or(LiveChannelModel{}).streamId, 1);

        auto *video = qobject_cast<VideoItem *>(item(QStringLiteral("liveVideo")));
        QVERIFY(video);
        QTRY_VERIFY_WITH_TIMEOUT(player()->session()->isPlaying() && video->framesDrawn() > 3,
                                 kPlayTimeoutMs);
        QCOMPARE(textOf(QStringLiteral("formatBadgeText")), QStringLiteral("HLS"));
        const QRectF area = video->mapRectToScene(QRectF(0, 0, video->width(), video->height()));
        const QImage picture = m_window->grabWindow().copy(area.toRect());
        QVERIFY(!isMostlyBlack(picture));
        QVERIFY(playerThreads() > 0); // what the leaving test counts down to zero
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("guideText")), 10000);
        // Times come first, in the local zone's "HH:mm".
        QVERIFY2(QRegularExpression(QStringLiteral("^\u200E?(\\d\\d/\\d\\d )?\\d\\d:\\d\\d"))
                     .match(textOf(QStringLiteral("guideText")))
                     .hasMatch(),
                 qPrintable(textOf(QStringLiteral("guideText"))));
        QVERIFY(save(m_window, QStringLiteral("live_guide_local.png")));
        // The picture keeps 16:9 at the pane's width; the buttons sit right under the guide.
        QQuickItem *playerArea = item(QStringLiteral("livePlayerArea"));
        QVERIFY(qAbs(playerArea->height() - playerArea->width() * 9 / 16) < 1.5);
        QQuickItem *guide = item(QStringLiteral("guideBox"));
        const qreal guideBottom = guide->mapToScene(QPointF(0, guide->height())).y();
        QTRY_VERIFY(qAbs(item(QStringLiteral("liveButtons"))->mapToScene(QPointF(0, 0)).y() - guideBottom -
                         12) < 1.5);
        QVERIFY(tapControl(QStringLiteral("formatBadge")));
        QVERIFY(save(m_window, QStringLiteral("live_playing.png")));

        // Away and back: the last channel plays again; stopped, ▶ starts it.
        QVERIFY(leaveLive());
        QVERIFY(openLive());
        QTRY_VERIFY_WITH_TIMEOUT(player()->session()->isPlaying(), kPlayTimeoutMs);
        QVERIFY(save(m_window, QStringLiteral("live_back_again.png")));
        player()->stopEngine();
        QTRY_VERIFY(!player()->session()->isPlaying());
        QVERIFY(tapControl(QStringLiteral("playPauseButton")));
        QTRY_VERIFY_WITH_TIMEOUT(player()->session()->isPlaying(), kPlayTimeoutMs);
    }

    void fitVolumeAndLock() {
        QVERIFY(tapControl(QStringLiteral("fitButton")));
        QTRY_COMPARE(textOf(QStringLiteral("overlayLabelText")), QStringLiteral("Stretch"));
        QCOMPARE(player()->overlay()->fitMode(), MediaPlayerEngine::FitMode::Fill);
        QVERIFY(save(m_window, QStringLiteral("live_fit.png")));

        // The channels have the keyboard; Right gives it to the picture, where Down is the volume.
        QTest::keyClick(m_window, Qt::Key_Right);
        QTRY_VERIFY(item(QStringLiteral("livePlayerArea"))->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Down);
        QCOMPARE(player()->overlay()->overlayLabel(), QStringLiteral("Volume: 95%"));
        QTRY_COMPARE(player()->engine()->volume(), 95);
        QVERIFY(save(m_window, QStringLiteral("live_volume.png")));

        // M mutes with a word, and the badge stays while the sound is off.
        QTest::keyClick(m_window, Qt::Key_M);
        QCOMPARE(textOf(QStringLiteral("overlayLabelText")), QStringLiteral("Volume: 0%"));
        QTRY_VERIFY(item(QStringLiteral("mutedBadge")));
        QVERIFY(save(m_window, QStringLiteral("live_muted.png")));
        QTest::keyClick(m_window, Qt::Key_M);
        QTRY_VERIFY(!item(QStringLiteral("mutedBadge")));

        QVERIFY(tapControl(QStringLiteral("lockButton")));
        QTRY_VERIFY(item(QStringLiteral("lockOverlay")));
        QVERIFY(!item(QStringLiteral("liveControls")));
        QVERIFY(item(QStringLiteral("unlockButton")));
        QCOMPARE(textOf(QStringLiteral("unlockHint")), QStringLiteral("Tap to unlock"));
        QVERIFY(save(m_window, QStringLiteral("live_locked.png")));
        QTest::keyClick(m_window, Qt::Key_F); // ignored while locked
        QVERIFY(!player()->isFullscreen());
        // Once the button has faded, one tap brings it back with its hint, and the next unlocks.
        QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("unlockHint")), 5000);
        QVERIFY(click(m_window, item(QStringLiteral("lockOverlay"))));
        QTRY_VERIFY(item(QStringLiteral("unlockHint")));
        QVERIFY(player()->overlay()->isLocked());
        QVERIFY(click(m_window, item(QStringLiteral("unlockButton"))));
        QTRY_VERIFY(!player()->overlay()->isLocked());
        QTRY_VERIFY(item(QStringLiteral("liveControls")));

        // The pointer moving over the picture brings faded controls back; a double click toggles
        // full screen.
        QQuickItem *video = item(QStringLiteral("liveVideo"));
        player()->overlay()->toggleControls();
        QTRY_VERIFY(!player()->overlay()->showControls());
        QTest::mouseMove(m_window, centreOf(video) + QPoint(40, 30));
        QTRY_VERIFY(player()->overlay()->showControls());
        QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, centreOf(video) + QPoint(0, 60));
        QTRY_VERIFY(player()->isFullscreen());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!player()->isFullscreen());
    }

    void fallbackAndError() {
        QVERIFY(click(m_window, item(QStringLiteral("categoryAll"))));
        QTRY_VERIFY_WITH_TIMEOUT(!m_live->hasSelectedCategory() && !m_live->isLoading(), 10000);

        QVERIFY(tapChannel(8)); // no HLS
        QTRY_VERIFY_WITH_TIMEOUT(player()->session()->isPlaying() &&
                                     player()->session()->formatLabel() == QStringLiteral("MPEG-TS"),
                                 kPlayTimeoutMs);
        QVERIFY(tapControl(QStringLiteral("formatBadge")));
        QCOMPARE(textOf(QStringLiteral("formatBadgeText")), QStringLiteral("MPEG-TS"));
        QVERIFY(save(m_window, QStringLiteral("live_fallback.png")));

        QVERIFY(tapChannel(12)); // dead
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("errorPanel")), kPlayTimeoutMs);
        QCOMPARE(textOf(QStringLiteral("errorChannel")), m_live->selectedChannelModel()->name);
        QCOMPARE(textOf(QStringLiteral("errorTitle")), QStringLiteral("All formats failed (tried 3)"));
        QCOMPARE(textOf(QStringLiteral("errorFormats")), QStringLiteral("HLS \u2192 MPEG-TS \u2192 RAW"));
        QVERIFY(save(m_window, QStringLiteral("live_error.png")));
    }

    // The buttons say what they will do: the favorite button and the "Favorite" count follow the
    // store, "Catch Up" is only offered on channels with an archive, which the list marks.
    void favoriteAndCatchUp() {
        auto *messages = m_session.root()->holder<MessageBar>();
        const auto channelWith = [&](bool archive) {
            for (const LiveChannelModel &c : m_live->channelList()) {
                if ((c.tvArchive.value_or(0) == 1) == archive && c.streamId != 8 && c.streamId != 12)
                    return c.streamId;
            }
            return qint64(0);
        };
        const qint64 archived = channelWith(true);
        const qint64 plain = channelWith(false);
        QVERIFY(archived > 0 && plain > 0);
        const auto favoriteCount = [&] {
            return item(QStringLiteral("categoryFavorite"))->property("count").toInt();
        };

        QVERIFY(tapChannel(archived));
        QTRY_VERIFY(!item(QStringLiteral("errorPanel")));
        QVERIFY(findItem(item(QStringLiteral("channel_%1").arg(archived)), QStringLiteral("archiveMark")));
        QVERIFY(item(QStringLiteral("catchUpButton"))->isEnabled());
        const int before = favoriteCount();
        QCOMPARE(textOf(QStringLiteral("favoriteButton")), QStringLiteral("Add to Favorite"));
        QVERIFY(click(m_window, item(QStringLiteral("favoriteButton"))));
        QCOMPARE(messages->text(), QStringLiteral("Added to favorites"));
        QVERIFY(m_session.root()->favorites().isFavorite(QStringLiteral("live"), archived));
        QTRY_COMPARE(textOf(QStringLiteral("favoriteButton")), QStringLiteral("Remove from Favorite"));
        QCOMPARE(favoriteCount(), before + 1);
        QVERIFY(save(m_window, QStringLiteral("live_favorite.png")));

        // The "Favorite" category lists the favorite channels, and "All" everything again.
        QVERIFY(click(m_window, item(QStringLiteral("categoryFavorite"))));
        QTRY_VERIFY_WITH_TIMEOUT(m_live->showingFavorites() && !m_live->isLoading(), 10000);
        const QList<LiveChannelModel> listed = m_live->channelList();
        QCOMPARE(listed.size(), m_session.root()->favorites().getFavorites("live").size());
        QVERIFY(std::any_of(listed.cbegin(), listed.cend(),
                            [&](const LiveChannelModel &c) { return c.streamId == archived; }));
        QVERIFY(save(m_window, QStringLiteral("favorites_category.png")));
        QVERIFY(click(m_window, item(QStringLiteral("categoryAll"))));
        QTRY_VERIFY_WITH_TIMEOUT(!m_live->showingFavorites() && m_live->channelList().size() > 1, 10000);
        QTRY_VERIFY(item(QStringLiteral("channel_%1").arg(archived)));

        QVERIFY(click(m_window, item(QStringLiteral("favoriteButton"))));
        QCOMPARE(messages->text(), QStringLiteral("Removed from favorites"));
        QVERIFY(!m_session.root()->favorites().isFavorite(QStringLiteral("live"), archived));
        QTRY_COMPARE(textOf(QStringLiteral("favoriteButton")), QStringLiteral("Add to Favorite"));
        QCOMPARE(favoriteCount(), before);

        QVERIFY(tapChannel(plain));
        QTRY_VERIFY(!item(QStringLiteral("catchUpButton"))->isEnabled());
        QVERIFY(!findItem(item(QStringLiteral("channel_%1").arg(plain)), QStringLiteral("archiveMark")));
        QVERIFY(save(m_window, QStringLiteral("live_no_archive.png")));
        QVERIFY(click(m_window, item(QStringLiteral("catchUpButton"))));
        QVERIFY(!item(QStringLiteral("catchUpList")));
    }

    // A channel search that matches nothing says so.
    void channelSearchWithoutMatch() {
        QVERIFY(click(m_window, item(QStringLiteral("channelSearch"))));
        typeText(m_window, QStringLiteral("qqzzx"));
        QTRY_VERIFY_WITH_TIMEOUT(m_live->channelQuery() == QStringLiteral("qqzzx") && !m_live->isLoading(),
                                 10000);
        QTRY_COMPARE(textOf(QStringLiteral("noChannelResults")), QStringLiteral("No results for \"qqzzx\""));
        QVERIFY(save(m_window, QStringLiteral("live_no_results.png")));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(m_live->channelQuery().isEmpty() && !m_live->isLoading(), 10000);
        QVERIFY(!item(QStringLiteral("noChannelResults")));
    }

    void pinGuardsRestrictedCategory() {
        auto *settings = m_session.root()->holder<SettingsProvider>();
        settings->setParentalPIN(PinHelper::digest(QStringLiteral("1234")));
        QString adultId;
        for (const CategoryModel &c : m_live->categories()) {
            if (PinHelper::isRestricted(c.categoryName))
                adultId = c.categoryId;
        }
        QVERIFY(!adultId.isEmpty());
        const QString tile = QStringLiteral("category_") + adultId;
        QQuickItem *list = item(QStringLiteral("categoryList"));
        QVERIFY(list);
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTRY_VERIFY(item(tile));
        const std::optional<QString> before = m_live->selectedCategoryId();
        QVERIFY(click(m_window, item(tile)));
        QTRY_VERIFY(item(QStringLiteral("pinField")));
        QTRY_VERIFY(item(QStringLiteral("pinField"))->hasActiveFocus());

        typeText(m_window, QStringLiteral("0000"));
        QTest::keyClick(m_window, Qt::Key_Return);
        auto *messages = m_session.root()->holder<MessageBar>();
        QCOMPARE(messages->text(), QStringLiteral("Incorrect PIN"));
        QVERIFY(item(QStringLiteral("pinDialog")) || item(QStringLiteral("pinField")));
        QCOMPARE(m_live->selectedCategoryId(), before);
        QVERIFY(save(m_window, QStringLiteral("live_pin.png")));

        for (int i = 0; i < 4; ++i)
            QTest::keyClick(m_window, Qt::Key_Backspace);
        typeText(m_window, QStringLiteral("1234"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!item(QStringLiteral("pinField")));
        QTRY_COMPARE_WITH_TIMEOUT(m_live->selectedCategoryId(), std::optional<QString>(adultId), 10000);
        settings->setParentalPIN(QString());
    }

    // "Catch Up" on a channel with an archive lists its recordings; one plays in the player screen,
    // with the live picture paused below it.
    void catchUpPlaysARecording() {
        QVERIFY(click(m_window, item(QStringLiteral("categoryAll"))));
        QTRY_VERIFY_WITH_TIMEOUT(!m_live->hasSelectedCategory() && !m_live->isLoading(), 10000);
        qint64 archived = 0;
        for (const LiveChannelModel &c : m_live->channelList()) {
            if (c.tvArchive.value_or(0) == 1 && c.epgChannelId && !c.epgChannelId->isEmpty() &&
                c.streamId != 8 && c.streamId != 12) {
                archived = c.streamId;
                break;
            }
        }
        QVERIFY(archived > 0);
        QVERIFY(tapChannel(archived));
        QTRY_VERIFY_WITH_TIMEOUT(player()->session()->isPlaying(), kPlayTimeoutMs);

        QVERIFY(click(m_window, item(QStringLiteral("catchUpButton"))));
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("catchUpRow_0")), 20000);
        QVERIFY(save(m_window, QStringLiteral("live_catch_up.png")));
        // The keyboard is in the list, on the newest programme: Enter plays it.
        QTRY_VERIFY(item(QStringLiteral("catchUpList"))->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_router->currentPath(), QStringLiteral("/player"), 10000);
        QTRY_VERIFY(!player()->session()->isPlaying());
        QVERIFY(m_router->pop());
        QTRY_VERIFY_WITH_TIMEOUT(
            item(QStringLiteral("/live")) && item(QStringLiteral("/live"))->opacity() == 1.0, 10000);
        // Back on the live screen, the channel's live address plays again, not the recording.
        QTRY_VERIFY_WITH_TIMEOUT(player()->session()->isPlaying() && !player()->session()->isBuffering(),
                                 kPlayTimeoutMs);
        QVERIFY(player()
                    ->session()
                    ->urls()
                    .value(player()->session()->currentUrlIndex())
                    .contains(QStringLiteral("/live/")));
        QCOMPARE(player()->session()->formatLabel(), QStringLiteral("HLS"));
        auto *video = qobject_cast<VideoItem *>(item(QStringLiteral("liveVideo")));
        const int drawn = video->framesDrawn();
        QTRY_VERIFY_WITH_TIMEOUT(video->framesDrawn() > drawn + 3, kPlayTimeoutMs);
        QVERIFY(tapControl(QStringLiteral("formatBadge")));
        QVERIFY(save(m_window, QStringLiteral("live_after_player.png")));
    }

    // The whole screen from the keyboard: Tab to the first pane, arrows within and across the
    // panes, Enter to choose; the player's keys only while the picture has the keyboard; Escape
    // clears a search, then leaves; Backspace edits a search without leaving.
    void keyboardOnly() {
        QVERIFY(leaveLive());
        QVERIFY(openLive());
        QTRY_VERIFY_WITH_TIMEOUT(m_live->categoriesLoaded() && !m_live->isLoading(), 10000);
        const auto focused = [&](const char *name) {
            QQuickItem *found = item(QString::fromLatin1(name));
            return found && found->hasActiveFocus();
        };
        // On arrival the channels have the keyboard: Down moves in them, never the volume.
        QTRY_VERIFY(focused("channelList"));
        for (int i = 0; i < 12 && !focused("categorySearch"); ++i)
            QTest::keyClick(m_window, Qt::Key_Tab);
        QVERIFY(focused("categorySearch"));

        // Categories: Down enters the list on "All"; two more reach the first category.
        QTest::keyClick(m_window, Qt::Key_Down);
        QTRY_VERIFY(focused("categoryList"));
        QVERIFY(findItem(item(QStringLiteral("categoryAll")), QStringLiteral("categoryFocus")));
        QTest::keyClick(m_window, Qt::Key_Down);
        QTest::keyClick(m_window, Qt::Key_Down);
        const QString first = m_live->categories().first().categoryId;
        QVERIFY(findItem(item(QStringLiteral("category_") + first), QStringLiteral("categoryFocus")));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(m_live->selectedCategoryId() == first && !m_live->isLoading(), 10000);

        // Channels: Right, Down to the second, Enter plays it.
        QTest::keyClick(m_window, Qt::Key_Right);
        QTRY_VERIFY(focused("channelList"));
        QTRY_VERIFY(findItem(item(QStringLiteral("channel_%1").arg(m_live->channelList().at(0).streamId)),
                             QStringLiteral("channelFocus")));
        QTest::keyClick(m_window, Qt::Key_Down);
        const QList<LiveChannelModel> channels = m_live->channelList();
        QTRY_VERIFY(findItem(item(QStringLiteral("channel_%1").arg(channels.at(1).streamId)),
                             QStringLiteral("channelFocus")));
        QVERIFY(save(m_window, QStringLiteral("live_keyboard_focus.png")));
        m_window->resize(800, 500);
        QTRY_COMPARE(m_window->contentItem()->width(), 800.0);
        QVERIFY(save(m_window, QStringLiteral("live_keyboard_small.png")));
        m_window->resize(1600, 900);
        QTRY_COMPARE(m_window->contentItem()->width(), 1600.0);
        // On to the category's first channel with an archive, for the catch-up walk below.
        int archived = -1;
        for (int i = 0; i < channels.size() && archived < 0; ++i) {
            if (channels[i].tvArchive.value_or(0) == 1 && channels[i].streamId != 8 &&
                channels[i].streamId != 12)
                archived = i;
        }
        QVERIFY2(archived >= 0, "the first category has a channel with an archive");
        for (int i = 1; i < archived; ++i)
            QTest::keyClick(m_window, Qt::Key_Down);
        if (archived == 0)
            QTest::keyClick(m_window, Qt::Key_Up);
        const LiveChannelModel chosen = channels.at(archived);
        QTRY_VERIFY(findItem(item(QStringLiteral("channel_%1").arg(chosen.streamId)),
                             QStringLiteral("channelFocus")));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(m_live->selectedChannelModel().value_or(LiveChannelModel{}).streamId, chosen.streamId);

        // The picture: Right gives it the keyboard, and Down is the volume now.
        QTest::keyClick(m_window, Qt::Key_Right);
        QTRY_VERIFY(focused("livePlayerArea"));
        QVERIFY(item(QStringLiteral("playerFocus")));
        const double volume = player()->overlay()->volume();
        QTest::keyClick(m_window, Qt::Key_Down);
        QVERIFY(player()->overlay()->volume() < volume);
        const double lowered = player()->overlay()->volume();

        // Back to the channels and up into their search: typing, Backspace, Down, no volume.
        QTest::keyClick(m_window, Qt::Key_Left);
        QTRY_VERIFY(focused("channelList"));
        QTest::keyClick(m_window, Qt::Key_Up);
        QTest::keyClick(m_window, Qt::Key_Up);
        QTRY_VERIFY(focused("channelSearch"));
        typeText(m_window, QStringLiteral("newsx"));
        QTest::keyClick(m_window, Qt::Key_Backspace);
        QCOMPARE(item(QStringLiteral("channelSearch"))->property("text").toString(), QStringLiteral("news"));
        QCOMPARE(m_router->currentPath(), QStringLiteral("/live"));
        QTest::keyClick(m_window, Qt::Key_Up);
        QCOMPARE(player()->overlay()->volume(), lowered);
        QTest::keyClick(m_window, Qt::Key_Down);
        QTRY_VERIFY(focused("channelList"));
        QCOMPARE(player()->overlay()->volume(), lowered);

        // Escape: the search is cleared first, then the screen is left.
        QTest::keyClick(m_window, Qt::Key_Up);
        QTRY_VERIFY(focused("channelSearch"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QCOMPARE(item(QStringLiteral("channelSearch"))->property("text").toString(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(m_live->channelQuery().isEmpty() && !m_live->isLoading(), 10000);
        QCOMPARE(m_router->currentPath(), QStringLiteral("/live"));

        // Catch-up: from the list to the picture, Tab to "Catch Up", Enter opens the dialog on
        // the newest programme, Enter plays it; Escape leaves the player, back to the live picture.
        QTest::keyClick(m_window, Qt::Key_Down);
        QTRY_VERIFY(focused("channelList"));
        QTest::keyClick(m_window, Qt::Key_Right);
        QTRY_VERIFY(focused("livePlayerArea"));
        // Tab goes through the picture's controls (when shown) on to the buttons under it.
        for (int i = 0; i < 8 && !focused("catchUpButton"); ++i)
            QTest::keyClick(m_window, Qt::Key_Tab);
        QTRY_VERIFY(focused("catchUpButton"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("catchUpList")) &&
                                     item(QStringLiteral("catchUpList"))->hasActiveFocus(),
                                 20000);
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("catchUpRow_0")), 20000);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_router->currentPath(), QStringLiteral("/player"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            item(QStringLiteral("/player")) && item(QStringLiteral("/player"))->opacity() == 1.0, 10000);
        const auto recordingFrames = [&] {
            auto *video = qobject_cast<VideoItem *>(item(QStringLiteral("videoItem")));
            return video ? video->framesDrawn() : 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(recordingFrames() > 3, kPlayTimeoutMs);
        QVERIFY(save(m_window, QStringLiteral("live_keyboard_recording.png")));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(m_router->currentPath(), QStringLiteral("/live"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(player()->session()->isPlaying(), kPlayTimeoutMs);

        QTest::keyClick(m_window, Qt::Key_Backspace);
        QTRY_VERIFY(m_router->currentPath() != QStringLiteral("/live"));
        QVERIFY(openLive());
    }

    // As on a TV remote: digits choose a channel by its number in the list, Page Up / Page Down
    // zap, and so do Up / Down in full screen while the controls are hidden; L locks and unlocks,
    // A changes the fit, R reloads.
    void channelNumbersAndZapping() {
        QTRY_VERIFY_WITH_TIMEOUT(m_live->categoriesLoaded() && !m_live->isLoading(), 10000);
        // "All" from the keyboard: Left to the categories, Home to their first, Enter.
        QTRY_VERIFY(item(QStringLiteral("channelList"))->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Left);
        QTRY_VERIFY(item(QStringLiteral("categoryList"))->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Home);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!m_live->hasSelectedCategory() && !m_live->isLoading(), 10000);
        QTest::keyClick(m_window, Qt::Key_Right);
        QTRY_VERIFY(item(QStringLiteral("channelList"))->hasActiveFocus());
        const auto selectedId = [&] {
            return m_live->selectedChannelModel().value_or(LiveChannelModel{}).streamId;
        };
        const auto rowId = [&](int row) { return m_live->channelList().at(row).streamId; };

        QTest::keyClick(m_window, Qt::Key_3);
        QTRY_COMPARE(textOf(QStringLiteral("channelNumberText")), QStringLiteral("3"));
        QVERIFY(save(m_window, QStringLiteral("live_channel_number.png")));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(selectedId(), rowId(2));
        QVERIFY(!item(QStringLiteral("channelNumber")));
        // Two digits, then the pause chooses.
        QTest::keyClick(m_window, Qt::Key_1);
        QTest::keyClick(m_window, Qt::Key_2);
        QTRY_COMPARE(textOf(QStringLiteral("channelNumberText")), QStringLiteral("12"));
        QTRY_COMPARE_WITH_TIMEOUT(selectedId(), rowId(11), 5000);
        // Past the end of the list: said, nothing changes.
        for (const Qt::Key key : {Qt::Key_9, Qt::Key_9, Qt::Key_9, Qt::Key_9, Qt::Key_9})
            QTest::keyClick(m_window, key);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_session.root()->messages().text(), QStringLiteral("No channel 99999"),
                                  20000);
        QCOMPARE(selectedId(), rowId(11));

        // A channel that plays, with one that plays below it (8 and 12 are the demo's dead ones).
        const auto plays = [&](int row) { return rowId(row) != 8 && rowId(row) != 12; };
        int base = 1;
        while (!(plays(base) && plays(base + 1)))
            ++base;
        typeText(m_window, QString::number(base + 1));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(selectedId(), rowId(base));

        // The picture takes the keyboard; Page Down and Page Up zap.
        QTest::keyClick(m_window, Qt::Key_Right);
        QTRY_VERIFY(item(QStringLiteral("livePlayerArea"))->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_PageDown);
        QTRY_COMPARE(selectedId(), rowId(base + 1));
        QTest::keyClick(m_window, Qt::Key_PageUp);
        QTRY_COMPARE(selectedId(), rowId(base));
        QTRY_VERIFY_WITH_TIMEOUT(player()->session()->isPlaying(), kPlayTimeoutMs);

        // Full screen is the window's too; with the controls hidden, Down and Up zap.
        QTest::keyClick(m_window, Qt::Key_F);
        QTRY_VERIFY(player()->isFullscreen());
        QTRY_COMPARE(m_window->visibility(), QWindow::FullScreen);
        player()->overlay()->toggleControls();
        QTRY_VERIFY(!player()->overlay()->showControls());
        QTest::keyClick(m_window, Qt::Key_Down);
        QTRY_COMPARE(selectedId(), rowId(base + 1));
        // The zap names the channel and leaves the controls hidden while it opens.
        QTRY_VERIFY(textOf(QStringLiteral("overlayLabelText")).startsWith(QString::number(base + 2)));
        QTRY_VERIFY_WITH_TIMEOUT(player()->session()->isPlaying(), kPlayTimeoutMs);
        QVERIFY(!player()->overlay()->showControls());
        QTest::keyClick(m_window, Qt::Key_Up);
        QTRY_COMPARE(selectedId(), rowId(base));
        // L locks and is the one key a locked picture takes; A cycles the fit.
        QTest::keyClick(m_window, Qt::Key_L);
        QVERIFY(player()->overlay()->isLocked());
        QTest::keyClick(m_window, Qt::Key_PageDown);
        QCOMPARE(selectedId(), rowId(base));
        QTest::keyClick(m_window, Qt::Key_L);
        QVERIFY(!player()->overlay()->isLocked());
        QTest::keyClick(m_window, Qt::Key_A);
        QTRY_COMPARE(textOf(QStringLiteral("overlayLabelText")), QStringLiteral("Stretch"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!player()->isFullscreen());
        QTRY_VERIFY(m_window->visibility() != QWindow::FullScreen);
        QTest::keyClick(m_window, Qt::Key_R);
        QTRY_VERIFY_WITH_TIMEOUT(player()->session()->isPlaying(), kPlayTimeoutMs);
    }

    // Leaving while a stream is still being opened: the screen, its engine and libmpv's threads go.
    void leavingWhileLoadingLeavesNoThreads() {
        QVERIFY(leaveLive());
        QTRY_COMPARE_WITH_TIMEOUT(playerThreads(), 0, 10000);

        QVERIFY(openLive());
        QTRY_VERIFY_WITH_TIMEOUT(m_live->channels()->rowCount() > 0 && !m_live->isLoading(), 10000);
        QVERIFY(click(m_window, item(QStringLiteral("categoryAll"))));
        QTRY_VERIFY_WITH_TIMEOUT(!m_live->hasSelectedCategory() && !m_live->isLoading(), 10000);
        m_provider->addFault(QStringLiteral("scope=hls&kind=delay&ms=3000&times=1"));
        QVERIFY(tapChannel(1));
        QTRY_VERIFY(player()->session()->isBuffering());
        QPointer<MediaPlayerEngine> engine = player()->engine();
        QVERIFY(leaveLive());
        QTRY_VERIFY_WITH_TIMEOUT(!engine, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(playerThreads(), 0, 10000);
        m_provider->resetFaults();
    }

    // The provider goes away while a channel plays: "Reconnecting…" over the picture; it comes back
    // and the picture goes on; it goes away again and the error says the provider cannot be
    // reached. Last: the provider stays stopped.
    void lostProvider() {
        QVERIFY(openLive());
        QTRY_VERIFY_WITH_TIMEOUT(m_live->channels()->rowCount() > 0 && !m_live->isLoading(), 10000);
        QVERIFY(tapChannel(1));
        QTRY_VERIFY_WITH_TIMEOUT(player()->session()->isPlaying() && player()->engine()->position() > 1,
                                 kPlayTimeoutMs);
        player()->session()->connection()->setTiming({.stallMs = 1500, .retryMs = 500, .giveUpMs = 20000});
        QVERIFY(m_provider->stop());
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("reconnectingLabel")), 60000);
        QVERIFY(save(m_window, QStringLiteral("live_reconnecting.png")));
        // It comes back: the picture goes on by itself.
        QVERIFY2(m_provider->restart(), qPrintable(m_provider->errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("reconnectingLabel")), 30000);
        auto *video = qobject_cast<VideoItem *>(item(QStringLiteral("liveVideo")));
        const int drawn = video->framesDrawn();
        QTRY_VERIFY_WITH_TIMEOUT(player()->session()->isPlaying() && video->framesDrawn() > drawn + 3,
                                 kPlayTimeoutMs);
        QVERIFY(!item(QStringLiteral("errorPanel")));

        // It goes away for good: the wait ends in the error.
        player()->session()->connection()->setTiming({.stallMs = 1500, .retryMs = 500, .giveUpMs = 4000});
        QVERIFY(m_provider->stop());
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("reconnectingLabel")), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("errorPanel")), 30000);
        QCOMPARE(textOf(QStringLiteral("errorTitle")), QStringLiteral("Cannot Reach the Provider"));
        QVERIFY(!item(QStringLiteral("reconnectingLabel")));
        QVERIFY(save(m_window, QStringLiteral("live_unreachable.png")));
    }
};

QTEST_MAIN(LiveWindowTest)
#include "live_window_test.moc"
