// The whole guide imported from the demo provider into a real cache file: in both server modes,
// plain and gzip, with unreadable programmes, and the previous guide kept whole when the next one
// is cut off, is no guide, or is cancelled.
#include "provider_test.h"
#include "repository_fixture.h"

#include "core/errors/errors.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

namespace {

GuideImport import(RepositoryFixture &f) {
    return wait(f.repo.importGuide(QStringLiteral("en")));
}

// A guide id of a channel that has one, and that channel's stream id.
std::pair<QString, qint64> guidedChannel(DemoProvider &provider) {
    for (const QJsonValue &value : provider.fetchArray(QStringLiteral("get_live_streams"))) {
        const QJsonObject channel = value.toObject();
        if (!channel.value("epg_channel_id").toString().isEmpty())
            return {channel.value("epg_channel_id").toString(), channel.value("stream_id").toInteger()};
    }
    return {};
}

} // namespace

class GuideImportTest : public ProviderTest {
    Q_OBJECT

private slots:
    void init() {
        if (m_provider)
            QVERIFY(m_provider->resetFaults());
    }

    // Read to its end in either mode, and the same programmes as the short guide of the player API.
    void importsTheWholeGuide_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("xc") << "xc";
        QTest::newRow("xui") << "xui";
    }
    void importsTheWholeGuide() {
        QFETCH(QString, mode);
        QCOMPARE(startProvider({QStringLiteral("--mode"), mode}), QString());
        RepositoryFixture f(m_provider->url());
        const GuideImport result = import(f);
        QVERIFY(result.kept);
        QCOMPARE(result.failure, GuideImport::Failure::None);
        QCOMPARE(result.unreadable, 0);
        QVERIFY(result.channels > 100);
        QVERIFY(result.programmes > result.channels * 24);

        const auto [guideId, streamId] = guidedChannel(*m_provider);
        QVERIFY(!guideId.isEmpty());
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QList<GuideProgramme> programmes = wait(f.repo.guideProgrammes(guideId, now, now + 6 * 3600));
        QVERIFY(programmes.size() >= 2);
        QVERIFY(programmes.first().start <= now && now < programmes.first().stop);
        for (qsizetype i = 1; i < programmes.size(); ++i)
            QCOMPARE(programmes[i].start, programmes[i - 1].stop);
        const QJsonArray shortGuide =
            m_provider->fetchReply(QStringLiteral("get_short_epg&stream_id=%1").arg(streamId))
                .object()
                .value("epg_listings")
                .toArray();
        QVERIFY(!shortGuide.isEmpty());
        const QJsonObject onNow = shortGuide.first().toObject();
        QCOMPARE(onNow.value("start_timestamp").toString().toLongLong(), programmes.first().start);
        QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(onNow.value("title").toString().toLatin1())),
                 programmes.first().title);
        m_provider.reset();
    }

    // gzip as announced by the server, or a gzip body announced as XML: the same guide; some
    // titles with an unescaped "&" or "<": those programmes alone are skipped and counted.
    void compressedOrUntidy_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("skipsSome");
        QTest::newRow("gzip") << "gzip" << false;
        QTest::newRow("gzip body") << "gzip_body" << false;
        QTest::newRow("bad titles") << "bad_record" << true;
    }
    void compressedOrUntidy() {
        QFETCH(QString, fault);
        QFETCH(bool, skipsSome);
        if (!m_provider)
            QCOMPARE(startProvider(), QString());
        RepositoryFixture f(m_provider->url());
        const GuideImport plain = import(f);
        QVERIFY(plain.kept);
        QVERIFY(m_provider->addFault(QStringLiteral("scope=xmltv&kind=") + fault));
        const GuideImport other = import(f);
        QVERIFY(other.kept);
        QCOMPARE(other.channels, plain.channels);
        if (skipsSome) {
            QVERIFY(other.unreadable > 0);
            QCOMPARE(other.programmes + other.unreadable, plain.programmes);
        } else {
            QCOMPARE(other.unreadable, 0);
            QCOMPARE(other.programmes, plain.programmes);
        }
    }

    // A guide cut off in transit, an answer that is no guide, a refusal or a cancelled download:
    // the guide imported before stays whole.
    void keepsThePreviousGuide_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("failure"); // GuideImport::Failure, or -1 for an HttpError
        QTest::newRow("cut off") << "kind=truncate&bytes=300000" << int(GuideImport::Failure::CutOff);
        QTest::newRow("a JSON answer") << "kind=empty_list" << int(GuideImport::Failure::NotAGuide);
        QTest::newRow("an empty body") << "kind=empty" << int(GuideImport::Failure::NotAGuide);
        QTest::newRow("a server error") << "kind=status&status=500" << -1;
    }
    void keepsThePreviousGuide() {
        QFETCH(QString, fault);
        QFETCH(int, failure);
        if (!m_provider)
            QCOMPARE(startProvider(), QString());
        RepositoryFixture f(m_provider->url());
        const GuideImport first = import(f);
        QVERIFY(first.kept);
        const QString guideId = guidedChannel(*m_provider).first;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QList<GuideProgramme> before = wait(f.repo.guideProgrammes(guideId, now, now + 86400));
        QVERIFY(!before.isEmpty());

        QVERIFY(m_provider->addFault(QStringLiteral("scope=xmltv&") + fault));
        if (failure < 0) {
            QVERIFY_THROWS_EXCEPTION(HttpError, import(f));
        } else {
            const GuideImport next = import(f);
            QVERIFY(!next.kept);
            QCOMPARE(int(next.failure), failure);
        }
        QCOMPARE(wait(f.repo.guideProgrammes(guideId, now, now + 86400)), before);
        QCOMPARE(wait(f.cache.guideState())->programmes, first.programmes);
    }

    void cancelledKeepsThePreviousGuide() {
        if (!m_provider)
            QCOMPARE(startProvider(), QString());
        RepositoryFixture f(m_provider->url());
        QVERIFY(import(f).kept);
        const auto state = wait(f.cache.guideState());
        QVERIFY(state);
        // A guide that comes slowly, cancelled while it comes.
        QVERIFY(m_provider->addFault(QStringLiteral("scope=xmltv&kind=drip&bytes=4096&ms=20")));
        auto importing = f.repo.importGuide(QStringLiteral("en"));
        QTimer::singleShot(500, [&] { f.repo.cancelRefresh(); });
        try {
            wait(std::move(importing));
            QFAIL("the import was not cancelled");
        } catch (const HttpError &e) {
            QCOMPARE(e.kind(), HttpError::Kind::Cancelled);
        }
        QCOMPARE(wait(f.cache.guideState())->programmes, state->programmes);
    }
};

QTEST_GUILESS_MAIN(GuideImportTest)
#include "guide_import_test.moc"
