/*
 * Builds an XMLTV guide from the demo catalogue and streams it piece by piece instead of holding
 * the whole document. Programmes are not stored: they are computed from the seed, the guide id and
 * the time, so equal inputs give equal schedules. The guide source writes a header, then channel
 * elements, then programmes, and produces more text when a read needs it. Two wrappers take
 * ownership of another body, one compressing it and one ending it early, and both pull from it
 * through the same read and atEnd calls. All three report a size of -1, because the length is not
 * known in advance.
 */
#include "guide_document.h"

#include <QSet>

#include <zlib.h>

#include <algorithm>
#include <iterator>

namespace {

constexpr qint64 kDay = 86400;
// Blocks are counted from the epoch in UTC, eight to a day. Every row of the table below must add
// up to 180 minutes, or programmes would overlap or leave gaps at block edges.
constexpr qint64 kBlock = 3 * 3600;

// Programme lengths in minutes that fill a three-hour block, chosen per channel and block.
const QList<int> kPartitions[] = {{60, 60, 60}, {30, 30, 60, 60},         {90, 90},        {45, 45, 90},
                                  {120, 60},    {30, 30, 30, 30, 30, 30}, {60, 120},       {10, 50, 120},
                                  {180},        {15, 15, 30, 120},        {20, 40, 60, 60}};
// Shows are picked by hash modulo the table length, so adding or removing an entry reshuffles the
// titles, and the series index below has to follow its entry.
const char *const kEnShows[] = {
    "Morning News",         "World Report",    "Live Football", "Documentary Hour",  "Cartoon Time",
    "Evening Movie",        "Music Countdown", "Talk Tonight",  "Weather & Traffic", "Business Today",
    "Cooking with Friends", "Classic Series",  "Science Now",   "Travel Diaries"};
constexpr std::size_t kEnSeries = 11; // "Classic Series"
const char16_t *const kArShows[] = {u"نشرة الأخبار",         u"صباح الخير",    u"مباراة مباشرة",
                                    u"فيلم السهرة",          u"برنامج وثائقي", u"أغاني الزمن الجميل",
                                    u"مسلسل الحلقة اليومية", u"حوار خاص",      u"النشرة الجوية",
                                    u"برامج الأطفال",        u"المطبخ"};
constexpr std::size_t kArSeries = 6; // the daily series

// A stable number for a guide id (qHash is seeded per process).
quint64 idKey(const QString &id) {
    // Xor then multiply for each UTF-16 unit makes the result depend on character order; the
    // unsigned product is meant to wrap.
    quint64 h = 1469598103934665603ULL;
    for (const QChar c : id) {
        h ^= c.unicode();
        h *= 1099511628211ULL;
    }
    return h;
}

// Working on single bytes is enough, since every byte of a multi-byte UTF-8 character is above 127
// and cannot match these cases. Apostrophes pass through because attributes here are written in
// double quotes.
void appendEscaped(QByteArray &out, const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

// Expects 0 to 99; other values would not give two digits.
void appendTwo(QByteArray &out, int value) {
    out += char('0' + value / 10);
    out += char('0' + value % 10);
}

// "YYYYMMDDhhmmss +hhmm" at the given offset from UTC.
void appendTime(QByteArray &out, qint64 utc, int offset) {
    const qint64 local = utc + offset;
    qint64 days = local / kDay;
    qint64 secs = local % kDay;
    // Division truncates towards zero, so a time before 1970 needs a borrow: -1 becomes day -1,
    // second 86399.
    if (secs < 0) {
        secs += kDay;
        --days;
    }
    // Civil date from days since 1970-01-01.
    days += 719468;
    // The shifted count starts at 0000-03-01, and an era is 400 years or 146097 days. Starting
    // years in March puts the leap day last. For 1970-01-01 the count is 719468, giving era 4, day
    // of era 135080, year of era 369, day of year 306 and month index 10, hence day 1, month 1.
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = unsigned(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close a March-based year, so they belong to the next civil year: 369 +
    // 1600 + 1 = 1970.
    const qint64 y = qint64(yoe) + era * 400 + (m <= 2);
    out += QByteArray::number(y);
    appendTwo(out, int(m));
    appendTwo(out, int(d));
    appendTwo(out, int(secs / 3600));
    appendTwo(out, int(secs / 60 % 60));
    appendTwo(out, int(secs % 60));
    // The sign is written separately, so the digits come from the magnitude: 19800 gives +0530.
    const int abs = offset < 0 ? -offset : offset;
    out += offset < 0 ? " -" : " +";
    appendTwo(out, abs / 3600);
    appendTwo(out, abs / 60 % 60);
}

// Writes the document a few channels' worth at a time, as the connection takes it.
class GuideSource : public BodySource {
public:
    // Keeps a reference to the catalogue and pointers into its channel vector, so the catalogue
    // must outlive this object and its channels must not be reallocated meanwhile.
    GuideSource(const Catalogue &catalogue, GuideOptions options)
        : m_catalogue(catalogue)
        , m_options(std::move(options)) {
        // One channel per guide id (the first that names it); the large catalogues guide a fifth.
        const std::size_t cap =
            catalogue.channels.size() > 1000 ? catalogue.channels.size() / 5 : catalogue.channels.size();
        QSet<QString> seen;
        for (const Channel &c : catalogue.channels) {
            if (m_channels.size() >= cap)
                break;
            if (!c.epgId.isEmpty() && !seen.contains(c.epgId)) {
                seen.insert(c.epgId);
                m_channels.push_back(&c);
            }
        }
        // Guide channels that no stream names.
        for (int i = 1; i <= 3; ++i) {
            Channel orphan;
            // A negative id makes writeChannel leave out the icon, and the default category of -1
            // becomes "General" in writeProgrammes.
            orphan.id = -i;
            orphan.name = QStringLiteral("Closed Channel %1").arg(i);
            orphan.epgId = QStringLiteral("closed%1.en").arg(i);
            orphan.language = QStringLiteral("en");
            m_orphans.push_back(orphan);
        }
        // Pointers are taken only once all orphans are in place, because a push_back may move the
        // earlier ones.
        for (const Channel &c : m_orphans)
            m_channels.push_back(&c);
        m_out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
                "<tv generator-info-name=\"Velomar demo provider\">\n";
    }

    // Affects only programmes written from now on; text already in the buffer stays as it is.
    void setBroken() { m_options.broken = true; }

    qint64 size() const override { return -1; }
    bool atEnd() const override { return m_done && m_pos >= m_out.size(); }

    QByteArray read(qint64 max) override {
        // One writeMore call can add far more than max; the surplus stays in m_out for later
        // reads.
        while (m_out.size() - m_pos < max && !m_done)
            writeMore();
        const QByteArray slice = m_out.mid(m_pos, max);
        m_pos += slice.size();
        // Consumed text is dropped only after more than 1 MiB has gone out, which avoids shifting
        // the buffer on every read.
        if (m_pos > (1 << 20)) {
            m_out.remove(0, m_pos);
            m_pos = 0;
        }
        return slice;
    }

private:
    void writeMore() {
        // m_next serves both passes: it walks the channels in batches of up to 200, returns to 0,
        // then walks them again with one channel's programmes per call. Once the second pass ends,
        // the closing tag is written.
        if (m_next < m_channels.size() && !m_channelsWritten) {
            for (int n = 0; n < 200 && m_next < m_channels.size(); ++n)
                writeChannel(*m_channels[m_next++]);
            if (m_next == m_channels.size()) {
                m_channelsWritten = true;
                m_next = 0;
            }
            return;
        }
        if (m_next < m_channels.size()) {
            writeProgrammes(*m_channels[m_next++]);
            return;
        }
        m_out += "</tv>\n";
        m_done = true;
    }

    void writeChannel(const Channel &c) {
        m_out += "<channel id=\"";
        appendEscaped(m_out, c.epgId);
        m_out += "\"><display-name>";
        appendEscaped(m_out, c.name);
        m_out += "</display-name>";
        if (c.id > 0) {
            m_out += "<icon src=\"";
            appendEscaped(m_out, m_options.iconBase + QStringLiteral("lv%1.png").arg(c.id));
            m_out += "\"/>";
        }
        m_out += "</channel>\n";
    }

    void writeProgrammes(const Channel &c) {
        // Reaches back over the archive, but at least one day, and three days ahead.
        const qint64 from = m_options.now - qMax(1, c.archiveDays) * kDay;
        const qint64 to = m_options.now + 3 * kDay;
        const QByteArray lang = c.language == u"ar" ? "ar" : "en";
        const QString category =
            c.category >= 0 ? m_catalogue.liveCategories[c.category].name : QStringLiteral("General");
        for (const Programme &p : programmes(c, m_catalogue.seed(), from, to)) {
            ++m_written;
            m_out += "<programme start=\"";
            appendTime(m_out, p.start, m_options.offsetSeconds);
            m_out += "\" stop=\"";
            appendTime(m_out, p.end, m_options.offsetSeconds);
            m_out += "\" channel=\"";
            appendEscaped(m_out, c.epgId);
            m_out += "\"><title lang=\"" + lang + "\">";
            // m_written runs on across channels. Programme 97 gets the first raw title and 194 the
            // second, both unescaped so that the XML is malformed.
            if (m_options.broken && m_written % 97 == 0)
                m_out += m_written % 2 ? "Tom & Jerry" : "Match <Live>"; // as some guide writers send it
            else
                appendEscaped(m_out, p.title);
            m_out += "</title><desc lang=\"" + lang + "\">";
            // Some writers wrap their texts in CDATA, some write references for characters.
            if (m_written % 7 == 0) {
                // CDATA takes the text unescaped; the descriptions come from fixed texts that
                // contain no "]]>".
                m_out += "<![CDATA[" + p.description.toUtf8() + "]]>";
            } else {
                // The reference is appended raw, since escaping would turn its ampersand into
                // text. Programme 77 divides by both 7 and 11 and takes the CDATA branch.
                appendEscaped(m_out, p.description);
                if (m_written % 11 == 0)
                    m_out += " &#x2605;";
            }
            m_out += "</desc><category lang=\"en\">";
            appendEscaped(m_out, category);
            m_out += "</category>";
            if (!p.episode.isEmpty())
                m_out += "<episode-num system=\"onscreen\">" + p.episode.toUtf8() + "</episode-num>";
            m_out += "</programme>\n";
        }
    }

    const Catalogue &m_catalogue;
    GuideOptions m_options;
    std::vector<Channel> m_orphans;
    std::vector<const Channel *> m_channels;
    std::size_t m_next = 0;
    bool m_channelsWritten = false;
    bool m_done = false;
    qint64 m_written = 0;
    QByteArray m_out;
    qsizetype m_pos = 0;
};

class GzipSource : public BodySource {
public:
    explicit GzipSource(std::unique_ptr<BodySource> body)
        : m_body(std::move(body)) {
        m_stream.zalloc = Z_NULL;
        m_stream.zfree = Z_NULL;
        m_stream.opaque = Z_NULL;
        // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its
        // own wrapper.
        deflateInit2(&m_stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    }
    ~GzipSource() override { deflateEnd(&m_stream); }

    qint64 size() const override { return -1; }
    bool atEnd() const override { return m_finished; }

    QByteArray read(qint64 max) override {
        QByteArray out;
        // deflate may swallow input without emitting anything, so the loop feeds it until there is
        // output or the stream is finished.
        while (out.isEmpty() && !m_finished) {
            QByteArray input;
            if (!m_body->atEnd())
                input = m_body->read(256 * 1024);
            // Tested after the read, so the final piece of input already goes in with Z_FINISH.
            const bool last = m_body->atEnd();
            if (input.isEmpty() && !last)
                return out; // the source has nothing yet
            m_stream.next_in = reinterpret_cast<Bytef *>(input.data());
            m_stream.avail_in = uInt(input.size());
            int status = Z_OK;
            // A completely filled chunk means more output may be waiting; input must stay alive
            // until this loop ends because next_in points into it.
            do {
                char chunk[64 * 1024];
                m_stream.next_out = reinterpret_cast<Bytef *>(chunk);
                m_stream.avail_out = sizeof chunk;
                status = deflate(&m_stream, last ? Z_FINISH : Z_NO_FLUSH);
                out.append(chunk, qsizetype(sizeof chunk - m_stream.avail_out));
            } while (m_stream.avail_out == 0);
            if (last && status == Z_STREAM_END)
                m_finished = true;
        }
        Q_UNUSED(max); // slices may be larger than asked: the connection writes what it gets
        return out;
    }

private:
    std::unique_ptr<BodySource> m_body;
    z_stream m_stream{};
    bool m_finished = false;
};

class CutSource : public BodySource {
public:
    CutSource(std::unique_ptr<BodySource> body, qint64 bytes)
        : m_body(std::move(body))
        , m_left(bytes) {}
    qint64 size() const override { return -1; }
    // A body may return more than asked, as GzipSource does, which takes m_left below zero; that
    // also counts as the end.
    bool atEnd() const override { return m_left <= 0 || m_body->atEnd(); }
    QByteArray read(qint64 max) override {
        const QByteArray slice = m_body->read(qMin(max, m_left));
        m_left -= slice.size();
        return slice;
    }

private:
    std::unique_ptr<BodySource> m_body;
    qint64 m_left;
};

} // namespace

QList<Programme> programmes(const Channel &c, quint64 seed, qint64 from, qint64 to) {
    QList<Programme> out;
    const quint64 key = idKey(c.epgId);
    // Starts at the block containing from: 100000 / 10800 gives block 9, which begins at 97200.
    for (qint64 b = from / kBlock; b * kBlock < to; ++b) {
        const QList<int> &parts = kPartitions[mix(seed, 30, key, quint64(b)) % std::size(kPartitions)];
        qint64 t = b * kBlock;
        for (const int minutes : parts) {
            const qint64 end = t + minutes * 60;
            // Keeps whatever overlaps the window, uncut. With from at 100000, a programme from
            // 97200 to 100800 is returned with its real start.
            if (end > from && t < to) {
                // Hashing the start time rather than a position in the list gives a programme the
                // same title whatever window is asked for.
                const quint64 h = mix(seed, 31, key, quint64(t));
                Programme p{t, end, {}, {}, {}};
                std::size_t show = 0;
                if (c.language == u"ar") {
                    show = h % std::size(kArShows);
                    p.title = QString::fromUtf16(kArShows[show]);
                    p.description = QStringLiteral("حلقة جديدة من %1 مع قصص هذا الأسبوع وضيوفه وآخر الأخبار.")
                                        .arg(p.title);
                } else {
                    show = h % std::size(kEnShows);
                    p.title = QString::fromLatin1(kEnShows[show]);
                    p.description =
                        QStringLiteral(
                            "A new episode of %1, with this week's stories, guests and the latest news from "
                            "the studio.")
                            .arg(p.title);
                }
                if (show == (c.language == u"ar" ? kArSeries : kEnSeries))
                    p.episode = QStringLiteral("S01E%1").arg(int(t / kDay % 90) + 1, 2, 10, QChar(u'0'));
                out.append(p);
            }
            t = end;
        }
    }
    return out;
}

// The options are copied, but the catalogue is only referenced and must stay alive as long as the
// returned body.
std::unique_ptr<BodySource> guideDocument(const Catalogue &catalogue, const GuideOptions &options) {
    return std::make_unique<GuideSource>(catalogue, options);
}

std::unique_ptr<BodySource> gzipped(std::unique_ptr<BodySource> body) {
    return std::make_unique<GzipSource>(std::move(body));
}

std::unique_ptr<BodySource> cutShort(std::unique_ptr<BodySource> body, qint64 bytes) {
    return std::make_unique<CutSource>(std::move(body), bytes);
}

// Recognises only the bare guide body. For one wrapped by gzipped or cutShort the cast yields
// null, so nothing changes and the result is false.
bool breakGuide(BodySource &body) {
    auto *guide = dynamic_cast<GuideSource *>(&body);
    if (guide)
        guide->setBroken();
    return guide;
}
