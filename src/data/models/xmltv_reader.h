#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// A channel of an XMLTV guide: its id (what the live streams name as `epg_channel_id`), its first
// display name and its icon.
struct GuideChannel {
    QString id;
    QString name;
    QString icon;

    bool operator==(const GuideChannel &) const = default;
};

// A programme of an XMLTV guide, its times in Unix seconds (UTC).
struct GuideProgramme {
    QString channel;
    qint64 start = 0;
    qint64 stop = 0;
    QString title;
    QString description;
    QString category;
    QString episode; // the first <episode-num> as written ("S01E05", "0.4.", …)
    QString icon;

    bool operator==(const GuideProgramme &) const = default;
};

// What an import of a whole guide kept: the counts of what was read, or why the previous guide
// stays.
struct GuideImport {
    enum class Failure { None, NotAGuide, CutOff, Abandoned };
    bool kept = false;
    qint64 channels = 0;
    qint64 programmes = 0;
    qint64 unreadable = 0; // programmes and channels skipped
    qint64 bytes = 0;      // as read, after any gzip
    Failure failure = Failure::None;
};

// Reads an XMLTV document as it arrives, in slices of any size, holding only the element not yet
// complete. Every <channel> and <programme> is read on its own: one that is not well-formed (an
// unescaped "&" or "<" in a title, a tag left open), or lacks its channel or a readable start,
// is counted in `unreadable` and the reading goes on with the next. A programme without a stop
// ends where the next programme of its channel starts; the last of a channel without one is
// dropped (counted unreadable). Of several titles, the one in the preferred language is taken,
// else the first.
class XmltvReader {
public:
    struct Sinks {
        std::function<void(GuideChannel &&)> channel;
        std::function<void(GuideProgramme &&)> programme;
    };

    explicit XmltvReader(Sinks sinks, QString preferredLanguage = {});

    void feed(QByteArrayView bytes);
    // The document ended: every programme still waiting for its stop is handed on or dropped.
    // True when the closing </tv> was read; false for a document cut off or no guide at all.
    bool finish();

    // Whether the bytes so far opened a <tv> document (a page or a JSON error does not).
    bool sawGuide() const { return m_sawTv; }
    qint64 channels() const { return m_channels; }
    qint64 programmes() const { return m_programmes; }
    qint64 unreadable() const { return m_unreadable; }
    qint64 bytesRead() const { return m_bytes; }

    // "20261217120000 +0400" (seconds and offset optional; no offset is UTC) as Unix seconds.
    static std::optional<qint64> parseTime(QByteArrayView text);

private:
    void scan();
    bool readChannel(QByteArrayView element);
    bool readProgramme(QByteArrayView element);
    void deliver(GuideProgramme &&programme);

    Sinks m_sinks;
    QString m_language;
    QByteArray m_buffer;
    qsizetype m_done = 0; // bytes of m_buffer already read
    bool m_sawTv = false;
    bool m_sawEnd = false;
    bool m_finishing = false;
    qint64 m_channels = 0;
    qint64 m_programmes = 0;
    qint64 m_unreadable = 0;
    qint64 m_bytes = 0;
    // Programmes without a stop, by channel, waiting for the next start of their channel.
    QHash<QString, GuideProgramme> m_open;
};
