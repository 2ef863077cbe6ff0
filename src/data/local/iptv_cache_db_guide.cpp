#include "data/local/iptv_cache_db.h"

#include "core/utils/log_categories.h"
#include "data/local/iptv_cache_connection.h"

#include <QDateTime>
#include <QDebug>

#include <zlib.h>

#include <utility>

// The whole guide: read from its bytes as they come, in one transaction per import, and the
// programmes of a channel read back.

using CacheJobs::onWorker;
using CacheJobs::take;

namespace {

constexpr const char *kInsertGuideChannel =
    "INSERT OR REPLACE INTO guide_channels (id, name, icon) VALUES (?, ?, ?)";
constexpr const char *kInsertProgramme =
    "INSERT INTO guide_programmes (channel, start, stop, title, description, category, episode, icon) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
// Bytes read per worker job: reads queued meanwhile run between the jobs.
constexpr qsizetype kBatchBytes = 4 * 1024 * 1024;
// A gzip body may not expand past this.
constexpr qint64 kMaxInflated = qint64(8) * 1024 * 1024 * 1024;

// The worker's side of one import: the gzip inflater when the body is compressed, the reader, and
// the rows it hands over, inserted as they come. Used by one job at a time.
class GuideFeed {
public:
    GuideFeed(SqliteDatabase &db, QString language)
        : m_reader({[this](GuideChannel &&c) { insert(c); }, [this](GuideProgramme &&p) { insert(p); }},
                   std::move(language))
        , m_channel(db.prepare(kInsertGuideChannel, true))
        , m_programme(db.prepare(kInsertProgramme, true)) {}
    ~GuideFeed() {
        if (m_gzip)
            inflateEnd(&m_stream);
    }
    GuideFeed(const GuideFeed &) = delete;
    GuideFeed &operator=(const GuideFeed &) = delete;

    // False when a gzip body is damaged or expands too far.
    bool feed(QByteArray bytes) {
        if (!m_started) {
            // Whether the body is gzip shows in its first two bytes, which may come apart.
            m_head += bytes;
            if (m_head.size() < 2)
                return true;
            bytes = std::exchange(m_head, {});
            m_started = true;
            m_gzip = uchar(bytes[0]) == 0x1f && uchar(bytes[1]) == 0x8b;
            if (m_gzip && inflateInit2(&m_stream, 15 + 16) != Z_OK)
                return false;
        }
        if (!m_gzip) {
            m_reader.feed(bytes);
            return true;
        }
        if (m_inflateEnded)
            return true; // what follows a complete gzip member is ignored
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
        m_stream.avail_in = uInt(bytes.size());
        char out[256 * 1024];
        while (m_stream.avail_in > 0 || m_stream.avail_out == 0) {
            m_stream.next_out = reinterpret_cast<Bytef *>(out);
            m_stream.avail_out = sizeof out;
            const int status = inflate(&m_stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return false;
            const qsizetype produced = qsizetype(sizeof out - m_stream.avail_out);
            m_reader.feed(QByteArrayView(out, produced));
            if (m_reader.bytesRead() > kMaxInflated)
                return false;
            if (status == Z_STREAM_END) {
                m_inflateEnded = true;
                break;
            }
            if (status == Z_BUF_ERROR && produced == 0)
                break;
        }
        return true;
    }

    XmltvReader &reader() {
        if (!m_started && !m_head.isEmpty()) // a body of one byte
            m_reader.feed(std::exchange(m_head, {}));
        return m_reader;
    }

private:
    void insert(const GuideChannel &c) {
        m_channel.bind(1, c.id);
        m_channel.bind(2, c.name);
        m_channel.bind(3, c.icon);
        m_channel.step();
        m_channel.reset();
    }
    void insert(const GuideProgramme &p) {
        m_programme.bind(1, p.channel);
        m_programme.bind(2, p.start);
        m_programme.bind(3, p.stop);
        m_programme.bind(4, p.title);
        m_programme.bind(5, p.description);
        m_programme.bind(6, p.category);
        m_programme.bind(7, p.episode);
        m_programme.bind(8, p.icon);
        m_programme.step();
        m_programme.reset();
    }

    XmltvReader m_reader;
    SqliteStatement m_channel;
    SqliteStatement m_programme;
    z_stream m_stream{};
    QByteArray m_head; // the body's first byte, while it is alone
    bool m_started = false;
    bool m_gzip = false;
    bool m_inflateEnded = false;
};

} // namespace

QCoro::Task<GuideImport> IptvCacheDb::saveGuide(std::shared_ptr<GuideBytes> bytes, QString language) {
    GuideImport saved;
    if (!m_hasDatabase) {
        bytes->abandon();
        saved.failure = GuideImport::Failure::Abandoned;
        co_return saved;
    }
    co_await m_writeLock.lock();
    const AsyncLock::Held held(m_writeLock);
    Connection *c = m_connection.get();
    auto feed = std::make_shared<std::unique_ptr<GuideFeed>>();
    bool committed = false;
    std::exception_ptr failure;
    try {
        // The index is made again at the end: kept up row by row, it cost more than the rows.
        auto begin = [c, feed, language] {
            c->db.exec("BEGIN");
            c->db.exec("DELETE FROM guide_programmes; DELETE FROM guide_channels; DROP INDEX IF EXISTS "
                       "guide_by_channel;");
            *feed = std::make_unique<GuideFeed>(c->db, language);
        };
        take(co_await onWorker(m_pool, m_awaiting.get(), std::move(begin)));
        GuideBytes::Input input = GuideBytes::Input::Open;
        bool damaged = false;
        while (input == GuideBytes::Input::Open && !damaged) {
            co_await waitOwned(m_awaiting.get(), bytes->whenMore());
            // Read before taking: once finished, every byte is there to take.
            input = bytes->input();
            if (input == GuideBytes::Input::Abandoned)
                break;
            for (;;) {
                auto batch = [bytes, feed] {
                    const QList<QByteArray> slices = bytes->take(kBatchBytes);
                    for (const QByteArray &slice : slices) {
                        if (!(*feed)->feed(slice))
                            return std::make_pair(true, false);
                    }
                    return std::make_pair(false, !slices.isEmpty());
                };
                const std::pair<bool, bool> fed =
                    take(co_await onWorker(m_pool, m_awaiting.get(), std::move(batch)));
                damaged = fed.first;
                if (damaged || !fed.second)
                    break;
            }
        }
        if (input == GuideBytes::Input::Abandoned) {
            saved.failure = GuideImport::Failure::Abandoned;
        } else {
            auto end = [c, feed, damaged] {
                XmltvReader &reader = (*feed)->reader();
                const bool complete = !damaged && reader.finish();
                GuideImport out;
                out.channels = reader.channels();
                out.programmes = reader.programmes();
                out.unreadable = reader.unreadable();
                out.bytes = reader.bytesRead();
                if (!complete) {
                    out.failure =
                        reader.sawGuide() ? GuideImport::Failure::CutOff : GuideImport::Failure::NotAGuide;
                    return out;
                }
                c->db.exec("CREATE INDEX guide_by_channel ON guide_programmes (channel, start)");
                SqliteStatement state = c->db.prepare("INSERT OR REPLACE INTO guide_state (id, imported_at, "
                                                      "channels, programmes) VALUES (0, ?, ?, ?)");
                state.bind(1, QDateTime::currentSecsSinceEpoch());
                state.bind(2, out.channels);
                state.bind(3, out.programmes);
                state.step();
                feed->reset(); // its statements end before the commit
                c->db.exec("COMMIT");
                out.kept = true;
                return out;
            };
            saved = take(co_await onWorker(m_pool, m_awaiting.get(), std::move(end)));
            committed = saved.kept;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Nothing more is taken: a download still under way ends at its next write.
    bytes->abandon();
    if (!committed) {
        auto rollback = [c, feed] {
            feed->reset();
            c->rollback();
        };
        take(co_await onWorker(m_pool, m_awaiting.get(), std::move(rollback)));
    }
    if (failure)
        std::rethrow_exception(failure);
    if (committed)
        scheduleCheckpoint();
    co_return saved;
}

QCoro::Task<QList<GuideProgramme>> IptvCacheDb::guideProgrammes(QString channel, qint64 from, qint64 to) {
    if (!m_hasDatabase)
        co_return QList<GuideProgramme>();
    co_await afterPendingClears();
    Connection *c = m_connection.get();
    auto job = [c, channel, from, to] {
        // Programmes are at most a day long: the index bounds the start from there.
        SqliteStatement select = c->reader.prepare(
            "SELECT start, stop, title, description, category, episode, icon FROM guide_programmes "
            "WHERE channel = ? AND start >= ? AND start < ? AND stop > ? ORDER BY start");
        select.bind(1, channel);
        select.bind(2, from - 86400);
        select.bind(3, to);
        select.bind(4, from);
        QList<GuideProgramme> out;
        while (select.step()) {
            GuideProgramme p;
            p.channel = channel;
            p.start = select.columnInt64(0);
            p.stop = select.columnInt64(1);
            p.title = select.columnText(2);
            p.description = select.columnText(3);
            p.category = select.columnText(4);
            p.episode = select.columnText(5);
            p.icon = select.columnText(6);
            out.append(std::move(p));
        }
        return out;
    };
    co_return take(co_await onWorker(m_pool, m_awaiting.get(), std::move(job)));
}

QCoro::Task<std::optional<IptvCacheDb::GuideState>> IptvCacheDb::guideState() {
    if (!m_hasDatabase)
        co_return std::nullopt;
    co_await afterPendingClears();
    Connection *c = m_connection.get();
    auto job = [c]() -> std::optional<GuideState> {
        SqliteStatement select =
            c->reader.prepare("SELECT imported_at, channels, programmes FROM guide_state WHERE id = 0");
        if (!select.step())
            return std::nullopt;
        return GuideState{select.columnInt64(0), select.columnInt64(1), select.columnInt64(2)};
    };
    co_return take(co_await onWorker(m_pool, m_awaiting.get(), std::move(job)));
}
