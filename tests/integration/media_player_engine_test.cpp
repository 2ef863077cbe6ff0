// The engine's event rules against real libmpv and real media from the demo provider, headless.
#include "demo_movies.h"
#include "player/media_player_engine.h"
#include "provider_test.h"
#include "test_certificate.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>
#include <mpv/client.h>

namespace {

// This is a ceiling, not a delay: waits end as soon as their condition holds, so only a failing
// check spends the full 20 seconds.
constexpr int kLoadTimeoutMs = 20000;

// Reads a core property directly. Allowed here only because a headless core has no render thread
// to deadlock against.
QString coreProperty(MediaPlayerEngine &engine, const char *name) {
    // mpv returns null when it cannot read the property. That becomes an empty string here, so a
    // misspelt name fails the comparison instead of crashing.
    char *value = mpv_get_property_string(engine.core().get(), name);
    const QString out = value ? QString::fromUtf8(value) : QString();
    // The text was allocated by mpv and must go back through mpv_free(); fromUtf8() has already
    // copied it.
    mpv_free(value);
    return out;
}

// Serves the demo provider over TLS on loopback: each decrypted connection is piped to a plain one
// to the provider.
class TlsFrontend : public QTcpServer {
public:
    // Only a reference to the certificate is kept, so the caller must declare the certificate
    // before the frontend and keep it alive as long.
    TlsFrontend(const TestCertificate &certificate, quint16 backendPort)
        : m_certificate(certificate)
        , m_backendPort(backendPort) {
        // Port 0 lets the system pick a free port, which url() reads back. A failed listen shows
        // only through isListening(), so callers check that first.
        listen(QHostAddress::LocalHost, 0);
    }
    QString url(const QString &plainUrl) const {
        QUrl url(plainUrl);
        url.setScheme(QStringLiteral("https"));
        url.setPort(serverPort());
        return url.toString();
    }

protected:
    // Overriding this takes the raw descriptor before QTcpServer wraps it in a plain socket, so
    // the TLS socket can own it from the first byte.
    void incomingConnection(qintptr descriptor) override {
        QSslSocket *front = m_certificate.serverSocket(descriptor, this);
        // The backend socket is a child of the front one, so deleting the front socket closes both
        // halves of the pipe.
        auto *back = new QTcpSocket(front);
        // Returns before the connection stands. Request bytes written in the meantime wait in the
        // socket's write buffer.
        back->connectToHost(QHostAddress::LocalHost, m_backendPort);
        // This concerns the server's side of the handshake only. The player's own check of the
        // certificate, which the test measures, is not touched by it.
        connect(front, &QSslSocket::sslErrors, front, [front] { front->ignoreSslErrors(); });
        connect(front, &QIODevice::readyRead, back, [front, back] { back->write(front->readAll()); });
        connect(back, &QIODevice::readyRead, front, [front, back] { front->write(back->readAll()); });
        // disconnectFromHost() first sends what is still buffered, so the tail of a reply survives
        // the provider closing its end.
        connect(back, &QAbstractSocket::disconnected, front, [front] { front->disconnectFromHost(); });
        // Deletion is deferred because the socket is still inside its own signal when this runs.
        connect(front, &QAbstractSocket::disconnected, front, &QObject::deleteLater);
    }

private:
    const TestCertificate &m_certificate;
    quint16 m_backendPort;
};

} // namespace

// One provider serves the whole run, while each case builds its own engine, so no player state
// passes from case to case. What they do share, the provider's faults, is cleared by init().
class MediaPlayerEngineTest : public ProviderTest {
    Q_OBJECT

private:
    // Filled by initTestCase(), which Qt Test runs before any _data() function, so data rows may
    // read it.
    DemoMovies m_movies;
    QString m_base;

    // Headless is what lets coreProperty() read the core directly, so engines in these tests
    // should be built from these options.
    static MediaPlayerEngine::Options headless(const QString &title = {}) {
        MediaPlayerEngine::Options options;
        options.headless = true;
        options.title = title;
        return options;
    }

    // Waits until the engine plays the current address with the clock past `seconds`.
    static bool playsPast(MediaPlayerEngine &engine, double seconds) {
        // Both conditions matter: the playing flag alone does not show that the media clock moves.
        // qWaitFor() runs the event loop meanwhile, so engine events get through, and it gives
        // false on timeout.
        return QTest::qWaitFor([&] { return engine.isPlaying() && engine.position() > seconds; },
                               kLoadTimeoutMs);
    }

private Q_SLOTS:
    void initTestCase() {
        // Compared with an empty text rather than tested as a flag, so a failed start prints
        // whatever text was returned. A failure here skips all the cases.
        QCOMPARE(startProvider(), QString());
        m_base = m_provider->url();
        m_movies = DemoMovies::find(*m_provider);
        QVERIFY(m_movies.isComplete());
    }

    // Runs before each data row too. Without it, a fault left unused by a case that ended early
    // would hit the next one.
    void init() { QVERIFY(m_provider->resetFaults()); }

    void configuration() {
        MediaPlayerEngine engine(headless(QStringLiteral("Velomar TV")));
        QVERIFY(!engine.isDisposed());
        QVERIFY(engine.isReady());
        QCOMPARE(coreProperty(engine, "title"), QStringLiteral("Velomar TV"));
        // 33554432 bytes is 32 * 1024 * 1024, or 32 MiB.
        QCOMPARE(coreProperty(engine, "demuxer-max-bytes"), QStringLiteral("33554432"));
        QCOMPARE(coreProperty(engine, "msg-level"), QStringLiteral("all=error"));
        // Checked with contains() because the option is a list of key=value pairs and may hold
        // other entries besides the whitelist.
        QVERIFY(
            coreProperty(engine, "stream-lavf-o")
                .contains(QStringLiteral("protocol_whitelist=udp,rtp,tcp,tls,data,file,http,https,crypto")));
        QVERIFY(coreProperty(engine, "demuxer-lavf-o").contains(QStringLiteral("protocol_whitelist=")));
        QCOMPARE(coreProperty(engine, "tls-verify"), QStringLiteral("yes"));
        // The path depends on the machine, so the test asks only that it names an existing file.
        QVERIFY(QFileInfo(coreProperty(engine, "tls-ca-file")).isFile());
        // mpv prints floating-point properties with six decimals, and the comparison is on text.
        QCOMPARE(coreProperty(engine, "sub-font-size"), QStringLiteral("32.000000"));
        // mpv writes colours as #AARRGGBB, so aa is the opacity: 170 of 255, about two thirds,
        // over black. Lowering the case keeps the check independent of how the hex digits are
        // printed.
        QCOMPARE(coreProperty(engine, "sub-back-color").toLower(), QStringLiteral("#aa000000"));
        QCOMPARE(coreProperty(engine, "sub-margin-x"), QStringLiteral("16"));
        QCOMPARE(coreProperty(engine, "sub-margin-y"), QStringLiteral("24"));

        // Built while the titled engine is still alive, which shows that the title belongs to one
        // core and does not spread to others.
        MediaPlayerEngine untitled(headless());
        QVERIFY(coreProperty(untitled, "title") != QStringLiteral("Velomar TV"));
    }

    // Each row lists the three core properties that together make up a mode, in mpv's text form.
    // Contain has no row because fitModes() ends every row by switching to it.
    void fitModes_data() {
        QTest::addColumn<MediaPlayerEngine::FitMode>("mode");
        QTest::addColumn<QString>("keepaspect");
        QTest::addColumn<QString>("panscan");
        QTest::addColumn<QString>("unscaled");
        // Without keepaspect the picture is stretched to the window on both axes.
        QTest::newRow("fill") << MediaPlayerEngine::FitMode::Fill << "no"
                              << "0.000000"
                              << "no";
        // Full panscan zooms until the window is covered and crops the rest: a 1920x1080 picture
        // in a 1000x1000 window is scaled to about 1778x1000 and loses 778 columns.
        QTest::newRow("cover") << MediaPlayerEngine::FitMode::Cover << "yes"
                               << "1.000000"
                               << "no";
        // Unscaled video is drawn pixel for pixel, whatever the window's size.
        QTest::newRow("none") << MediaPlayerEngine::FitMode::None << "yes"
                              << "0.000000"
                              << "yes";
    }

    void fitModes() {
        QFETCH(MediaPlayerEngine::FitMode, mode);
        QFETCH(QString, keepaspect);
        QFETCH(QString, panscan);
        QFETCH(QString, unscaled);
        MediaPlayerEngine engine(headless());
        QSignalSpy changed(&engine, &MediaPlayerEngine::fitModeChanged);
        engine.setFitMode(mode);
        // Setting the same mode again must stay silent, hence one signal for two calls.
        engine.setFitMode(mode);
        QCOMPARE(changed.count(), 1);
        // Polled rather than read once, so the core may apply the change after setFitMode() has
        // returned.
        QTRY_COMPARE(coreProperty(engine, "keepaspect"), keepaspect);
        QTRY_COMPARE(coreProperty(engine, "panscan"), panscan);
        QTRY_COMPARE(coreProperty(engine, "video-unscaled"), unscaled);
        // Going back must reset all three properties: after Cover, for example, panscan has to
        // fall from 1 to 0 or the picture would stay cropped.
        engine.setFitMode(MediaPlayerEngine::FitMode::Contain);
        QTRY_COMPARE(coreProperty(engine, "keepaspect"), QStringLiteral("yes"));
        QTRY_COMPARE(coreProperty(engine, "panscan"), QStringLiteral("0.000000"));
        QTRY_COMPARE(coreProperty(engine, "video-unscaled"), QStringLiteral("no"));
    }

    // Both containers go through the same checks, so the two files must agree in length, audio
    // languages and subtitles.
    void playsMovie_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("mp4") << m_movies.mp4;
        QTest::newRow("mkv") << m_movies.mkv;
    }

    void playsMovie() {
        QFETCH(QString, url);
        MediaPlayerEngine engine(headless());
        // The spies are attached before open(), since the checks below look at the first signal of
        // each kind.
        QSignalSpy errors(&engine, &MediaPlayerEngine::errorOccurred);
        QSignalSpy playing(&engine, &MediaPlayerEngine::playingChanged);
        QSignalSpy buffering(&engine, &MediaPlayerEngine::bufferingChanged);
        QSignalSpy durations(&engine, &MediaPlayerEngine::durationChanged);
        QSignalSpy tracks(&engine, &MediaPlayerEngine::tracksChanged);
        QSignalSpy positions(&engine, &MediaPlayerEngine::positionChanged);

        engine.open(url);
        // Read with no event loop in between: open() itself must set the buffering state, before
        // the core has answered.
        QVERIFY(engine.isBuffering());
        QTRY_VERIFY_WITH_TIMEOUT(engine.isPlaying(), kLoadTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!engine.isBuffering(), kLoadTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(engine.duration() > 0, kLoadTimeoutMs);
        // Leaves a second of slack around the 45 second movie, so 44.96 passes and 46.0 does not.
        QVERIFY2(qAbs(engine.duration() - 45.0) < 1.0, qPrintable(QString::number(engine.duration())));
        // The last signal and the getter must agree, or a view bound to one would differ from a
        // view reading the other.
        QCOMPARE(durations.last().at(0).toDouble(), engine.duration());
        QCOMPARE(playing.first().at(0).toBool(), true);
        QCOMPARE(buffering.first().at(0).toBool(), true);
        QCOMPARE(buffering.last().at(0).toBool(), false);

        // The track list may be announced more than once while the file opens, so this waits for
        // the announcement that holds both audio tracks. Argument 0 is the audio list, argument 1
        // the subtitles.
        QTRY_VERIFY_WITH_TIMEOUT(
            !tracks.isEmpty() && tracks.last().at(0).value<QList<MediaTrack>>().size() == 2, kLoadTimeoutMs);
        const auto audio = tracks.last().at(0).value<QList<MediaTrack>>();
        const auto subtitles = tracks.last().at(1).value<QList<MediaTrack>>();
        QCOMPARE(audio.at(0).language, QStringLiteral("eng"));
        QCOMPARE(audio.at(1).language, QStringLiteral("ara"));
        // setAudioTrack() chooses by id, so two tracks with the same id could not be told apart.
        QVERIFY(audio.at(0).id != audio.at(1).id);
        QCOMPARE(subtitles.size(), 1);
        QCOMPARE(subtitles.at(0).language, QStringLiteral("eng"));
        QCOMPARE(engine.audioTracks().size(), 2);
        QCOMPARE(engine.subtitleTracks().size(), 1);

        // Measured from the current position, as playback has already run for an unknown time
        // during the waits above.
        const double start = engine.position();
        QTRY_VERIFY_WITH_TIMEOUT(engine.position() > start + 1.0, kLoadTimeoutMs);
        QVERIFY(positions.size() >= 2);
        QCOMPARE(errors.count(), 0);
    }

    void operations() {
        MediaPlayerEngine engine(headless());
        QSignalSpy volumes(&engine, &MediaPlayerEngine::volumeChanged);
        QSignalSpy tracks(&engine, &MediaPlayerEngine::tracksChanged);
        engine.open(m_movies.mkv);
        // Playback has to be under way first: the track lists and the clock used below come from a
        // loaded file.
        QVERIFY(playsPast(engine, 0.5));

        engine.setVolume(40);
        QTRY_COMPARE(engine.volume(), 40);
        QCOMPARE(volumes.last().at(0).toInt(), 40);
        // Volume is capped at 100, so 250 ends as 100 instead of being refused.
        engine.setVolume(250);
        QTRY_COMPARE(engine.volume(), 100);

        engine.pause();
        QTRY_VERIFY(!engine.isPlaying());
        engine.playOrPause();
        QTRY_VERIFY(engine.isPlaying());

        engine.seek(12);
        // Compared with >= because the clock keeps running after the jump and may be past 12 when
        // it is read.
        QTRY_VERIFY_WITH_TIMEOUT(engine.position() >= 12.0, kLoadTimeoutMs);

        // The rate is held between 0.5 and 2: a request for 8.0 gives 2.0, and 0.1 below gives
        // 0.5.
        engine.setRate(8.0);
        QTRY_COMPARE(coreProperty(engine, "speed"), QStringLiteral("2.000000"));
        engine.setRate(0.1);
        QTRY_COMPARE(coreProperty(engine, "speed"), QStringLiteral("0.500000"));

        // Track choices come back through the tracks event as the selected entries.
        const auto selected = [&](const QList<MediaTrack> &list) {
            for (const MediaTrack &t : list) {
                if (t.selected)
                    return t.id;
            }
            // 0 means that nothing is selected. It cannot be mistaken for a track, as mpv numbers
            // tracks from 1.
            return 0;
        };
        const QList<MediaTrack> audio = engine.audioTracks();
        QCOMPARE(audio.size(), 2);
        engine.setAudioTrack(audio.at(1).id);
        QTRY_COMPARE(selected(engine.audioTracks()), audio.at(1).id);
        engine.setSubtitleTrack(engine.subtitleTracks().at(0).id);
        QTRY_COMPARE(selected(engine.subtitleTracks()), engine.subtitleTracks().at(0).id);
        // Id 0 switches subtitles off, after which no entry may be marked as selected.
        engine.setSubtitleTrack(0);
        QTRY_COMPARE(selected(engine.subtitleTracks()), 0);
        QCOMPARE(tracks.last().at(0).value<QList<MediaTrack>>(), engine.audioTracks());
    }

    // The end of the media is told once, and is no error; a stop is no end.
    void endIsReported() {
        MediaPlayerEngine engine(headless());
        QSignalSpy ended(&engine, &MediaPlayerEngine::ended);
        QSignalSpy errors(&engine, &MediaPlayerEngine::errorOccurred);
        engine.open(m_movies.mp4);
        QVERIFY(playsPast(engine, 0.5));
        // Makes sure the duration is known before it is used: with 0 the seek below would go to
        // -1.
        QVERIFY(engine.duration() > 3);
        // Jumping to the last second reaches the natural end without playing the whole movie.
        engine.seek(engine.duration() - 1);
        QVERIFY(ended.wait(kLoadTimeoutMs));
        QCOMPARE(ended.count(), 1);
        QCOMPARE(errors.count(), 0);

        engine.open(m_movies.mkv);
        QVERIFY(playsPast(engine, 0.5));
        engine.stop();
        // Still 1 from the first movie: the stop has added nothing.
        QCOMPARE(ended.count(), 1);
    }

    void deadAddressGivesOneError_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("networkFailure");
        // libmpv gives the network's messages to one core per process: a second one must find
        // out on its own that the server does not answer.
        QTest::addColumn<bool>("secondCore");
        // networkFailure is false wherever the server did answer, even with a refusal or unusable
        // data; only the rows with a refused connection expect true.
        QTest::newRow("movie under the wrong extension") << m_movies.wrong << false << false;
        QTest::newRow("live channel 404 on every form")
            << m_base + QStringLiteral("/live/demo/demo/12.ts") << false << false;
        QTest::newRow("live channel 404 on HLS")
            << m_base + QStringLiteral("/live/demo/demo/8.m3u8") << false << false;
        // Changes only the password part of the path, so the same movie is asked for with a bad
        // login.
        QTest::newRow("wrong password")
            << QString(m_movies.mp4).replace(QStringLiteral("/demo/demo/"), QStringLiteral("/demo/wrong/"))
            << false << false;
        // Port 1 on loopback normally has no listener, so the connection is refused at once
        // instead of timing out.
        QTest::newRow("connection refused")
            << QStringLiteral("http://127.0.0.1:1/live/demo/demo/1.ts") << true << false;
        QTest::newRow("connection refused, second core")
            << QStringLiteral("http://127.0.0.1:1/live/demo/demo/1.ts") << true << true;
        // The counterpart of the row above: without the network's messages, a 404 must still not
        // be taken for a dead server.
        QTest::newRow("live channel 404, second core")
            << m_base + QStringLiteral("/live/demo/demo/12.ts") << false << true;
    }

    void deadAddressGivesOneError() {
        QFETCH(QString, url);
        QFETCH(bool, networkFailure);
        QFETCH(bool, secondCore);
        // Declared before the tested engine so that, when used, its core is created first and gets
        // the network's messages. It also outlives the tested engine, as locals are destroyed in
        // reverse order.
        std::optional<MediaPlayerEngine> first;
        if (secondCore)
            first.emplace(headless());
        MediaPlayerEngine engine(headless());
        QSignalSpy errors(&engine, &MediaPlayerEngine::errorOccurred);
        QSignalSpy playing(&engine, &MediaPlayerEngine::playingChanged);
        engine.open(url);
        // wait() counts only signals that arrive after it starts, so an error emitted inside
        // open() itself would time out here.
        QVERIFY(errors.wait(kLoadTimeoutMs));
        QVERIFY(!errors.first().at(0).toString().isEmpty());
        QCOMPARE(errors.first().at(1).toBool(), networkFailure);
        // User name and password are both "demo" in these addresses, so this catches a message
        // that quotes the address.
        QVERIFY(!errors.first().at(0).toString().contains(QStringLiteral("demo")));
        QVERIFY(!engine.isBuffering());
        // A dead address must not flash a playing state, not even briefly before the error.
        QVERIFY(playing.isEmpty());

        // A later address that plays is the barrier: nothing more arrives for the dead one.
        engine.open(m_movies.mp4);
        QVERIFY(playsPast(engine, 1.0));
        QCOMPARE(errors.count(), 1);
    }

    // What the stream fallback does: the next address on each error, until one plays.
    void fallbackCountsOneErrorPerAddress() {
        MediaPlayerEngine engine(headless());
        // Three addresses that fail, then one that plays, so a correct run opens all four and sees
        // three errors.
        const QStringList urls{m_base + QStringLiteral("/live/demo/demo/12.m3u8"),
                               m_base + QStringLiteral("/live/demo/demo/12.ts"), m_movies.wrong,
                               m_base + QStringLiteral("/live/demo/demo/1.m3u8")};
        int index = 0;
        QSignalSpy errors(&engine, &MediaPlayerEngine::errorOccurred);
        connect(&engine, &MediaPlayerEngine::errorOccurred, this, [&] {
            // Opens the next address from inside the error signal, so the engine must accept
            // open() while it is still reporting. The third error makes index 3, which opens the
            // last entry; a fourth would make it 4 and stop.
            if (++index < urls.size())
                engine.open(urls.at(index));
        });
        engine.open(urls.at(0));
        QVERIFY(playsPast(engine, 1.0));
        // An address that reported twice would push index beyond 3 and replace an attempt that had
        // not yet been decided.
        QCOMPARE(index, 3);
        QCOMPARE(errors.count(), 3);
    }

    void stopAndReplaceAreSilent() {
        MediaPlayerEngine engine(headless());
        QSignalSpy errors(&engine, &MediaPlayerEngine::errorOccurred);

        // A failing address still loading when it is stopped, then one replaced by another.
        QVERIFY(m_provider->addFault(QStringLiteral("scope=movie&kind=delay&ms=1500&times=1")));
        // The 1.5 second delay keeps this request unanswered while stop() runs, so the failure has
        // not been reported yet.
        engine.open(m_movies.wrong);
        engine.stop();
        QVERIFY(!engine.isBuffering());
        // times=1 lets a fault act on one request only, so the second attempt needs its own.
        QVERIFY(m_provider->addFault(QStringLiteral("scope=movie&kind=delay&ms=1500&times=1")));
        engine.open(m_movies.wrong);
        engine.open(m_movies.mp4);
        // Two seconds of playback outlast the 1.5 second delay, giving a late error from the
        // replaced address time to show up.
        QVERIFY(playsPast(engine, 2.0));

        // Created only now, so that it counts the stop and not the start of playback before it.
        QSignalSpy playing(&engine, &MediaPlayerEngine::playingChanged);
        engine.stop();
        // Read straight after stop(), so the signal has to be emitted inside the call.
        QCOMPARE(playing.count(), 1);
        QCOMPARE(playing.last().at(0).toBool(), false);

        // Reusable after a stop.
        engine.open(m_movies.mkv);
        QVERIFY(playsPast(engine, 1.0));
        // One spy covers the whole case, so this speaks for every address opened above.
        QCOMPARE(errors.count(), 0);
    }

    // Server and certificate are made the same way for both rows; only the bundle the player is
    // given differs.
    void tlsCertificateIsChecked_data() {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("certificate nobody trusts: refused") << false;
        QTest::newRow("certificate in the trusted bundle: plays") << true;
    }

    // Stream addresses carry the password: a server that cannot prove who it is never gets it.
    void tlsCertificateIsChecked() {
        QFETCH(bool, trusted);
        // Order matters: the frontend keeps a reference to the certificate, so the certificate
        // must be declared first and destroyed last.
        TestCertificate certificate;
        QVERIFY2(certificate.isValid(), qPrintable(certificate.errorString()));
        TlsFrontend frontend(certificate, m_provider->port());
        QVERIFY(frontend.isListening());
        // The trusted bundle is named the way OpenSSL's programs take it.
        const QByteArray savedBundle = qgetenv("SSL_CERT_FILE");
        // The environment belongs to the whole process, so later cases would inherit the change.
        // The guard also runs when a failed check returns early.
        const auto restore = qScopeGuard([&] {
            if (savedBundle.isEmpty())
                qunsetenv("SSL_CERT_FILE");
            else
                qputenv("SSL_CERT_FILE", savedBundle);
        });
        // Has to happen before the engine is built, as a fresh engine already has its tls-ca-file
        // set, which configuration() relies on.
        if (trusted)
            qputenv("SSL_CERT_FILE", QFile::encodeName(certificate.certificateFile()));
        else
            qunsetenv("SSL_CERT_FILE");

        MediaPlayerEngine engine(headless());
        QSignalSpy errors(&engine, &MediaPlayerEngine::errorOccurred);
        engine.open(frontend.url(m_movies.mp4));
        // Either outcome ends the wait, so the refused row does not have to sit out the timeout.
        QTRY_VERIFY_WITH_TIMEOUT(engine.isPlaying() || !errors.isEmpty(), kLoadTimeoutMs);
        // Together with the next check, a trusted server must play without an error, and an
        // untrusted one must give an error without playing.
        QCOMPARE(engine.isPlaying(), trusted);
        QCOMPARE(errors.isEmpty(), trusted);
    }

    void disposeEndsEverything() {
        MediaPlayerEngine engine(headless());
        engine.open(m_movies.mp4);
        QVERIFY(playsPast(engine, 0.5));
        // A weak pointer watches the core without keeping it alive; a shared copy held here would
        // make expired() false for good.
        std::weak_ptr<mpv_handle> core = engine.core();
        engine.dispose();
        QVERIFY(engine.isDisposed());
        // Checked right after dispose(), so the engine must have let go of the last reference by
        // the time the call returns.
        QVERIFY(core.expired());
        QVERIFY(!engine.isPlaying());
        engine.open(m_movies.mp4); // a no-op, not a crash
        QVERIFY(!engine.isBuffering());
    }
};

// Runs on a QCoreApplication, so no display is needed. The class is declared in a .cpp file, which
// is why its moc output is included below.
QTEST_GUILESS_MAIN(MediaPlayerEngineTest)
#include "media_player_engine_test.moc"
