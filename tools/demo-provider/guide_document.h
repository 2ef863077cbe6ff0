// The provider's programmes, once for every form it sends them in: the short guide and the data
// table of the player API (JSON), and the whole guide as an XMLTV document (xmltv.php), which is
// written as it is sent, never whole in memory.
#pragma once

#include "catalogue.h"
#include "http_server.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

struct Programme {
    qint64 start, end;
    QString title, description;
    QString episode; // "S01E05" for the series slots, else empty
};

// A channel's programmes that overlap [from, to), by its guide id: channels that share an id share
// their programmes. Lengths of 10 to 180 minutes fill three-hour blocks.
QList<Programme> programmes(const Channel &c, quint64 seed, qint64 from, qint64 to);

struct GuideOptions {
    qint64 now = 0;
    int offsetSeconds = 0; // the server's zone, written into every time
    QString iconBase;      // the channel logos' address up to the file name
    // Programmes whose titles carry an unescaped "&" or "<", as some guide writers send them.
    bool broken = false;
};

// The XMLTV document of a catalogue: every guided channel (all of the small catalogue's; about a
// fifth of the large ones'), a few guide channels that no stream names, and their programmes from
// the channel's archive days back (at least one) to three days ahead.
std::unique_ptr<BodySource> guideDocument(const Catalogue &catalogue, const GuideOptions &options);

// A body compressed with gzip as it is sent.
std::unique_ptr<BodySource> gzipped(std::unique_ptr<BodySource> body);
// The first `bytes` of a body, then its end, as a connection that closes early.
std::unique_ptr<BodySource> cutShort(std::unique_ptr<BodySource> body, qint64 bytes);
// Marks the titles of a guide document as broken (see GuideOptions::broken); false for another body.
bool breakGuide(BodySource &body);
