/*
 * Measures how fast, and with how much memory, the program's list parsers turn JSON text into
 * records, relative to a minimal simdjson loop. Generated records are written out as reply text by
 * PanelJson, with variations chosen by record index so that the same records give the same text.
 * For each kind, runList first checks that both decoders produce equal lists, then times them in
 * alternation and prints one line. The reference borrows number parsing and formatting from
 * JsonFields, so those conversions are common ground. The largest of the three ratios is printed
 * last.
 */
#include "bench_commands.h"
#include "bench_support.h"

#include "data/models/json_fields.h"
#include "data/models/record_lists.h"

#include <QElapsedTimer>
#include <cstdio>
#include <functional>
#include <simdjson.h>

// velomar-bench decode: the program's list decoders on realistic reply text held in memory,
// against a bare simdjson On-Demand loop that fills the same records from the same bytes.

namespace {

using simdjson::ondemand::json_type;

// ---- reply text as PHP panels write it: "\/", "\uXXXX", quoted numbers, rating as text ----------

class PanelJson {
public:
    // Keeps a reference to the caller's buffer, which must outlive the writer. The callers append
    // to the same buffer themselves: the brackets of the list and the commas between records are
    // theirs.
    explicit PanelJson(QByteArray &out)
        : m_out(out) {}

    // Writes the comma before each key except the first after begin(), so begin(),
    // key("num").num(5), key("name").str("a"), end() gives {"num":5,"name":"a"}. The name is not
    // escaped and must need no escaping.
    PanelJson &key(const char *name) {
        m_out += m_first ? "\"" : ",\"";
        m_first = false;
        m_out += name;
        m_out += "\":";
        return *this;
    }
    PanelJson &str(const QString &text) {
        m_out += '"';
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u == '"' || u == '\\' || u == '/') {
                m_out += '\\';
                m_out += char(u);
            } else if (u >= 0x20 && u < 0x7f) {
                m_out += char(u);
            } else {
                // Six characters and the terminating zero need 7 bytes.
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(u));
                m_out += escaped;
            }
        }
        m_out += '"';
        return *this;
    }
    // An absent value becomes null, while a present but empty one becomes "": the decoders have to
    // tell the two apart.
    PanelJson &optStr(const std::optional<QString> &text) { return text ? str(*text) : raw("null"); }
    PanelJson &num(qint64 n) { return raw(QByteArray::number(n)); }
    PanelJson &quoted(qint64 n) { return raw('"' + QByteArray::number(n) + '"'); }
    // Appends the bytes unchanged, so the caller must pass valid JSON or a deliberate fragment of
    // it, as the opening "[" of a backdrop list.
    PanelJson &raw(const QByteArray &text) {
        m_out += text;
        return *this;
    }
    // One flag is enough because the records contain arrays but no nested objects. An inner
    // begin() would disturb the commas of the outer object.
    void begin() {
        m_out += '{';
        m_first = true;
    }
    void end() { m_out += '}'; }

private:
    QByteArray &m_out;
    bool m_first = true;
};

const char16_t *const kArabicTitles[] = {u"الطريق الأخير", u"ليالي البحر", u"أسرار المدينة", u"حكاية الفجر",
                                         u"القمر الذهبي",  u"الغريب",      u"رجال الصحراء",  u"البيت القديم"};

// Index 100 takes title 100 % 8 = 4 and number 100 % 97 = 3. As 8 and 97 share no factor, a pair
// comes back only after 776 indexes. The index must not be negative.
QString arabicTitle(int i) {
    return QString::fromUtf16(kArabicTitles[i % std::size(kArabicTitles)]) +
           QStringLiteral(" %1").arg(i % 97);
}

// One record in seven gets an Arabic name; one in nine has its ids quoted.
QByteArray movieText(const QList<VodItemModel> &movies) {
    QByteArray out;
    // An estimate of the bytes per movie, to spare the growing buffer repeated copying. A longer
    // text still fits, as the array grows by itself.
    out.reserve(movies.size() * 420);
    PanelJson w(out);
    out += '[';
    for (qsizetype i = 0; i < movies.size(); ++i) {
        const VodItemModel &m = movies[i];
        if (i)
            out += ',';
        // True for records 4, 13, 22 and so on. The periods 7, 9 and 11 share no factor, so the
        // variations also meet in one record: 346 is the first with an Arabic name, quoted ids and
        // no rating.
        const bool quote = i % 9 == 4;
        w.begin();
        w.key("num");
        quote ? w.quoted(m.num) : w.num(m.num);
        w.key("name").str(i % 7 == 3 ? arabicTitle(int(i)) : m.name);
        w.key("stream_type").str(m.streamType);
        w.key("stream_id");
        quote ? w.quoted(m.streamId) : w.num(m.streamId);
        w.key("stream_icon").optStr(m.streamIcon);
        // Records 5, 16, 27 and so on have an empty rating text and a bare 0 for the other rating.
        // For the rest both optionals are dereferenced, so the generated movies must have them
        // set.
        w.key("rating").str(i % 11 == 5 ? QString() : QString::number(*m.rating, 'f', 1));
        w.key("rating_5based").raw(i % 11 == 5 ? "0" : m.rating5based->toLatin1());
        w.key("added").optStr(m.added);
        w.key("is_adult").str(QStringLiteral("0"));
        w.key("category_id").optStr(m.categoryId);
        // An array holding the category as a bare number, such as [12], or [] when there is none.
        // The category text must therefore consist of digits.
        w.key("category_ids").raw(m.categoryId ? "[" + m.categoryId->toLatin1() + "]" : "[]");
        w.key("container_extension").optStr(m.containerExtension);
        w.key("custom_sid").str(QString());
        w.key("direct_source").str(QString());
        w.end();
    }
    out += ']';
    return out;
}

QByteArray channelText(const QList<LiveChannelModel> &channels) {
    QByteArray out;
    out.reserve(channels.size() * 380);
    PanelJson w(out);
    out += '[';
    for (qsizetype i = 0; i < channels.size(); ++i) {
        const LiveChannelModel &ch = channels[i];
        if (i)
            out += ',';
        const bool quote = i % 9 == 4;
        w.begin();
        w.key("num");
        quote ? w.quoted(ch.num) : w.num(ch.num);
        w.key("name").str(i % 7 == 3 ? QStringLiteral("AR: ") + arabicTitle(int(i)) : ch.name);
        w.key("stream_type").str(ch.streamType);
        w.key("stream_id");
        quote ? w.quoted(ch.streamId) : w.num(ch.streamId);
        w.key("stream_icon").optStr(ch.streamIcon);
        // Records 2, 7, 12 and so on send null here, which has to arrive as an unset optional.
        w.key("epg_channel_id").optStr(i % 5 == 2 ? std::nullopt : ch.epgChannelId);
        w.key("added").optStr(ch.added);
        w.key("is_adult").num(0);
        // Some panels send null for a channel's category.
        w.key("category_id").raw(i % 50 == 7 ? "null" : '"' + ch.categoryId.toLatin1() + '"');
        // Still lists the category for the records whose category_id is null.
        w.key("category_ids").raw("[" + ch.categoryId.toLatin1() + "]");
        w.key("custom_sid").str(QString());
        w.key("tv_archive").num(*ch.tvArchive);
        w.key("direct_source").str(QString());
        // A duration other than zero is written as quoted text and zero as a bare number, so one
        // field arrives in two JSON types within the same list.
        w.key("tv_archive_duration");
        *ch.tvArchiveDuration ? w.quoted(*ch.tvArchiveDuration) : w.num(0);
        w.end();
    }
    out += ']';
    return out;
}

QByteArray seriesText(const QList<SeriesModel> &series) {
    QByteArray out;
    out.reserve(series.size() * 900);
    PanelJson w(out);
    out += '[';
    for (qsizetype i = 0; i < series.size(); ++i) {
        const SeriesModel &s = series[i];
        if (i)
            out += ',';
        const bool arabic = i % 7 == 3;
        w.begin();
        w.key("num").num(s.num);
        w.key("name").str(arabic ? arabicTitle(int(i)) : s.name);
        w.key("series_id").num(s.seriesId);
        w.key("cover").optStr(s.cover);
        // Arabic records get a plot of two titles joined by a space: record 3 uses those of
        // indexes 4 and 5. Every letter takes a six-byte escape, which makes these plots costly to
        // decode for their length.
        w.key("plot").str(arabic ? arabicTitle(int(i) + 1) + u' ' + arabicTitle(int(i) + 2) : *s.plot);
        w.key("cast").optStr(s.cast);
        w.key("director").optStr(s.director);
        w.key("genre").optStr(s.genre);
        w.key("releaseDate").optStr(s.releaseDate);
        w.key("last_modified").optStr(s.lastModified);
        w.key("rating").str(QString::number(*s.rating, 'f', 1));
        w.key("rating_5based").raw(s.rating5based->toLatin1());
        // Four records in a row cover the forms of this field: an array with one entry for
        // remainders 0 and 3, an empty string for 1 and null for 2. The last two must both leave
        // the decoded field unset.
        w.key("backdrop_path");
        if (i % 4 == 1)
            w.str(QString());
        else if (i % 4 == 2)
            w.raw("null");
        else
            w.raw("[").str(s.backdropPath->value(0)).raw("]");
        w.key("youtube_trailer").optStr(s.youtubeTrailer);
        w.key("episode_run_time").optStr(s.episodeRunTime);
        w.key("category_id").str(s.categoryId);
        w.key("category_ids").raw("[" + s.categoryId.toLatin1() + "]");
        w.end();
    }
    out += ']';
    return out;
}

// ---- the reference: one plain On-Demand loop per record type ------------------------------------

QString utf8(std::string_view s) {
    // Makes a copy, because the view points into memory of the simdjson parser, which is gone once
    // referenceList returns.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Text for a field that may come as a string or as a number: 12 becomes "12", while 7.5 is
// formatted by JsonFields::doubleText. Null, booleans, arrays and objects give no value.
std::optional<QString> refText(simdjson::ondemand::value v) {
    switch (json_type(v.type())) {
    case json_type::string:
        return utf8(std::string_view(v.get_string()));
    case json_type::number: {
        // Parses the number once and remembers its kind. Whole numbers beyond the range of qint64
        // take the double branch as well.
        simdjson::ondemand::number n = v.get_number();
        return n.is_int64() ? QString::number(n.get_int64()) : JsonFields::doubleText(n.as_double());
    }
    default:
        return std::nullopt;
    }
}

// Accepts 42 and "42" alike. A bare number with a fraction makes value() throw; the generated text
// has whole numbers in the fields read through here.
std::optional<qint64> refInt(simdjson::ondemand::value v) {
    switch (json_type(v.type())) {
    case json_type::number:
        return v.get_int64().value();
    case json_type::string:
        return JsonFields::parseDecimalInt(std::string_view(v.get_string()));
    default:
        return std::nullopt;
    }
}

// The rating is written as text by the generators, so the string branch is the one these texts
// use.
std::optional<double> refDouble(simdjson::ondemand::value v) {
    switch (json_type(v.type())) {
    case json_type::number:
        return v.get_double().value();
    case json_type::string:
        return JsonFields::parseDouble(std::string_view(v.get_string()));
    default:
        return std::nullopt;
    }
}

// Walks the array once and hands each field to fill, which picks the member by key. simdjson
// errors surface as exceptions, since the results are used without asking for an error code.
template <typename Record, typename Fill> QList<Record> referenceList(const QByteArray &json, Fill fill) {
    // simdjson reads a little past the end of its input, so the bytes are copied into a buffer
    // with padding. The copy counts in the reference's time and memory.
    const simdjson::padded_string padded(json.constData(), std::size_t(json.size()));
    simdjson::ondemand::parser parser;
    // The document is read lazily from padded and parser, so both must stay alive and unchanged
    // until the loop ends.
    simdjson::ondemand::document doc = parser.iterate(padded);
    simdjson::ondemand::array array = doc.get_array();
    QList<Record> records;
    // count_elements runs over the array once and rewinds it, so it must come before the
    // iteration. The extra pass buys a list that is allocated once.
    records.reserve(qsizetype(std::size_t(array.count_elements())));
    for (simdjson::ondemand::object object : array) {
        // The reference is valid only until the next emplace_back and is not kept beyond this turn
        // of the loop.
        Record &r = records.emplace_back();
        for (auto field : object) {
            const std::string_view k = field.unescaped_key();
            // On-Demand moves forward only, so fill has to consume the value now, and at most
            // once. A value it leaves alone is skipped when the loop goes on.
            fill(r, k, field.value());
        }
    }
    return records;
}

// Reads the fields the comparison needs; is_adult, category_ids and custom_sid match no test and
// are skipped unread. Null in a required field gives the default named here, so a null stream_type
// becomes "movie", while optional fields are left unset.
QList<VodItemModel> referenceMovies(const QByteArray &json) {
    return referenceList<VodItemModel>(json,
                                       [](VodItemModel &r, std::string_view k, simdjson::ondemand::value v) {
                                           if (k == "num")
                                               r.num = refInt(v).value_or(0);
                                           else if (k == "name")
                                               r.name = refText(v).value_or(QString());
                                           else if (k == "stream_type")
                                               r.streamType = refText(v).value_or(QStringLiteral("movie"));
                                           else if (k == "stream_id")
                                               r.streamId = refInt(v).value_or(0);
                                           else if (k == "stream_icon")
                                               r.streamIcon = refText(v);
                                           else if (k == "rating")
                                               r.rating = refDouble(v);
                                           else if (k == "rating_5based")
                                               r.rating5based = refText(v);
                                           else if (k == "category_id")
                                               r.categoryId = refText(v);
                                           else if (k == "container_extension")
                                               r.containerExtension = refText(v);
                                           else if (k == "added")
                                               r.added = refText(v);
                                           else if (k == "direct_source")
                                               r.directSource = refText(v);
                                       });
}

// Here custom_sid is read, unlike for movies. A null category, as in record 7, becomes an empty
// string because the member is not optional.
QList<LiveChannelModel> referenceChannels(const QByteArray &json) {
    return referenceList<LiveChannelModel>(
        json, [](LiveChannelModel &r, std::string_view k, simdjson::ondemand::value v) {
            if (k == "num")
                r.num = refInt(v).value_or(0);
            else if (k == "name")
                r.name = refText(v).value_or(QString());
            else if (k == "stream_type")
                r.streamType = refText(v).value_or(QStringLiteral("live"));
            else if (k == "stream_id")
                r.streamId = refInt(v).value_or(0);
            else if (k == "stream_icon")
                r.streamIcon = refText(v);
            else if (k == "epg_channel_id")
                r.epgChannelId = refText(v);
            else if (k == "added")
                r.added = refText(v);
            else if (k == "category_id")
                r.categoryId = refText(v).value_or(QString());
            else if (k == "custom_sid")
                r.customSid = refText(v);
            else if (k == "tv_archive")
                r.tvArchive = refInt(v);
            else if (k == "direct_source")
                r.directSource = refText(v);
            else if (k == "tv_archive_duration")
                r.tvArchiveDuration = refInt(v);
        });
}

// Apart from backdrop_path the fields follow the same pattern as the other two kinds, with
// category_ids skipped.
QList<SeriesModel> referenceSeries(const QByteArray &json) {
    return referenceList<SeriesModel>(
        json, [](SeriesModel &r, std::string_view k, simdjson::ondemand::value v) {
            if (k == "num")
                r.num = refInt(v).value_or(0);
            else if (k == "name")
                r.name = refText(v).value_or(QString());
            else if (k == "series_id")
                r.seriesId = refInt(v).value_or(0);
            else if (k == "cover")
                r.cover = refText(v);
            else if (k == "plot")
                r.plot = refText(v);
            else if (k == "cast")
                r.cast = refText(v);
            else if (k == "director")
                r.director = refText(v);
            else if (k == "genre")
                r.genre = refText(v);
            else if (k == "releaseDate")
                r.releaseDate = refText(v);
            else if (k == "last_modified")
                r.lastModified = refText(v);
            else if (k == "rating")
                r.rating = refDouble(v);
            else if (k == "rating_5based")
                r.rating5based = refText(v);
            else if (k == "backdrop_path") {
                // type() only looks at the value and does not consume it, so it may be asked again
                // in the next branch.
                if (json_type(v.type()) == json_type::array) {
                    QStringList list;
                    // An element that is neither text nor number is kept as an empty entry, so the
                    // list has as many entries as the array.
                    for (auto element : v.get_array())
                        list.append(refText(element.value()).value_or(QString()));
                    r.backdropPath = list;
                } else if (json_type(v.type()) == json_type::string) {
                    const std::string_view s = v.get_string();
                    // An empty string leaves the field unset, as null does. A non-empty one
                    // becomes a list with a single entry.
                    if (!s.empty())
                        r.backdropPath = QStringList{utf8(s)};
                }
            } else if (k == "youtube_trailer")
                r.youtubeTrailer = refText(v);
            else if (k == "episode_run_time")
                r.episodeRunTime = refText(v);
            else if (k == "category_id")
                r.categoryId = refText(v).value_or(QString());
        });
}

// ---- measuring --------------------------------------------------------------------------------

struct Measure {
    // Milliseconds, one entry per run. An empty list is also how measureOnce recognises the first
    // run.
    std::vector<double> times;
    qint64 peakKiB = 0; // VmHWM during the first run, above the resident size before it
};

// One timed decode; the list is dropped outside the timed part.
template <typename Decode> void measureOnce(Decode decode, Measure &m, qsizetype expected, bool &sameCount) {
    // Memory is looked at in the first run only, since later runs can reuse heap pages that
    // earlier ones left resident.
    const bool first = m.times.empty();
    qint64 before = 0;
    if (first) {
        resetPeakMemory();
        before = currentMemoryKiB();
    }
    // Started after the memory readings, so their cost stays out of the time.
    QElapsedTimer timer;
    timer.start();
    // The list lives until the function returns, so it is still held when the peak is read and the
    // records are counted.
    auto records = decode();
    m.times.push_back(timer.nsecsElapsed() / 1e6);
    if (first)
        m.peakKiB = peakMemoryKiB() - before;
    // Once false it stays false, so a single run with a wrong count is enough to mark the result.
    sameCount = sameCount && records.size() == expected;
}

// Measures one kind of record and returns the program's median time divided by the reference's, so
// a value above 1 means the program is slower.
template <typename Record>
double runList(const char *label, const QByteArray &json, qsizetype expected,
               QList<Record> (*program)(const QByteArray &), QList<Record> (*reference)(const QByteArray &),
               int runs) {
    // Both must read the same records out of the same bytes, or the comparison means nothing.
    const bool same = program(json) == reference(json);
    bool sameCount = true;
    const double mb = json.size() / 1e6;
    // The two alternate run by run, so that a busy moment of the machine hits both alike.
    Measure p, r;
    // Each turn adds one sample to both sides, so the two medians rest on equally many runs.
    for (int run = 0; run < runs; ++run) {
        measureOnce([&] { return program(json); }, p, expected, sameCount);
        measureOnce([&] { return reference(json); }, r, expected, sameCount);
    }
    const double pms = median(p.times);
    const double rms = median(r.times);
    // Speed is megabytes over seconds: 50 MB in 100 ms is 500 MB/s. The division to MiB drops the
    // fraction, so a growth of 1,500 KiB shows as 1. A mismatch in the records or in a count is
    // reported at the end of the line and does not change the ratio.
    std::printf("%-8s %7lld records, %6.1f MB: program %7.1f ms %6.1f MB/s peak +%4lld MiB | "
                "reference %7.1f ms %6.1f MB/s peak +%4lld MiB | ratio %.2f%s\n",
                label, qlonglong(expected), mb, pms, mb / (pms / 1e3), p.peakKiB / 1024, rms,
                mb / (rms / 1e3), r.peakKiB / 1024, pms / rms, same && sameCount ? "" : "  (RECORDS DIFFER)");
    std::fflush(stdout);
    return pms / rms;
}

} // namespace

int runDecodeBench(const QStringList &args) {
    const int movies = intOption(args, QStringLiteral("--movies"), 100000);
    const int channels = intOption(args, QStringLiteral("--channels"), 100000);
    const int series = intOption(args, QStringLiteral("--series"), 60000);
    const int runs = std::max(1, intOption(args, QStringLiteral("--runs"), 7));

    std::printf("generating %d movies, %d channels, %d series as reply text\n", movies, channels, series);
    // Declared outside the block below because the texts are needed to the end, unlike the records
    // they are made from.
    QByteArray movieJson, channelJson, seriesJson;
    {
        // Ends with the block, so the generated records are released before any decode is
        // measured.
        const Catalogue c = generateCatalogue(movies, channels, series);
        movieJson = movieText(c.movies);
        channelJson = channelText(c.channels);
        seriesJson = seriesText(c.series);
    }
    std::printf("text in memory: %.1f + %.1f + %.1f MB; peak memory so far %lld MiB; times are "
                "medians of %d, peak memory is the growth of the resident size during one decode\n",
                movieJson.size() / 1e6, channelJson.size() / 1e6, seriesJson.size() / 1e6,
                peakMemoryKiB() / 1024, runs);
    // Keeps the largest ratio: 1.10, 0.95 and 1.30 give 1.30. One kind that became slower can thus
    // not hide behind two fast ones.
    double worst = 0;
    worst = std::max(worst, runList("movies", movieJson, movies, &parseVodItemList, &referenceMovies, runs));
    worst = std::max(
        worst, runList("channels", channelJson, channels, &parseLiveChannelList, &referenceChannels, runs));
    worst = std::max(worst, runList("series", seriesJson, series, &parseSeriesList, &referenceSeries, runs));
    // A single figure on a line of its own, after the detailed lines of the three kinds.
    std::printf("ratio %.2f\n", worst);
    return 0;
}
