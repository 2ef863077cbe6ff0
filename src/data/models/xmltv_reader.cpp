/*
 * Reads an XMLTV guide from chunks of bytes and hands channels and programmes to the sinks as they
 * are completed. feed appends to a buffer, and scan cuts whole elements out of it, which a strict
 * parser turns into a small tree for readChannel or readProgramme. An element that fails is
 * counted as unreadable and reading goes on behind it. Programmes without a stop wait in m_open
 * until the next programme of their channel supplies one. finish must follow the last feed: it
 * scans what is left and tells whether the opening and closing tv tags were seen.
 */
#include "data/models/xmltv_reader.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// An element not complete after this many bytes is not waited for: it is counted unreadable and
// the reading goes on at the next channel or programme.
constexpr qsizetype kMaxElement = 1 << 20;
// Read bytes are dropped from the buffer once this many have gathered.
constexpr qsizetype kCompactAfter = 1 << 16;

using View = std::string_view;

// Copies nothing: the view is valid only as long as the bytes behind it stay unchanged.
View view(QByteArrayView bytes) {
    return {bytes.data(), std::size_t(bytes.size())};
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Bytes from 0x80 up count as name characters, so names in UTF-8 pass without being decoded.
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == ':' || c == '.' || (unsigned char)c >= 0x80;
}

void appendUtf8(QString &out, View text) {
    if (!text.empty())
        out += QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void appendCodePoint(QString &out, char32_t code) {
    out += QString::fromUcs4(&code, 1);
}

// Character data with its references decoded; false for a raw "&" that starts no reference.
// A named reference XML does not define (HTML's &nbsp;) is kept as written.
bool decode(View text, QString &out) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t amp = text.find('&', from);
        if (amp == View::npos) {
            appendUtf8(out, text.substr(from));
            return true;
        }
        appendUtf8(out, text.substr(from, amp - from));
        const std::size_t semi = text.find(';', amp + 1);
        // Limits the name to 11 characters, so a stray "&" is not paired with a semicolon far off
        // in the text.
        if (semi == View::npos || semi == amp + 1 || semi - amp > 12)
            return false;
        const View name = text.substr(amp + 1, semi - amp - 1);
        if (name[0] == '#') {
            const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
            const View digits = name.substr(hex ? 2 : 1);
            if (digits.empty())
                return false;
            char32_t code = 0;
            for (const char c : digits) {
                int d = -1;
                if (c >= '0' && c <= '9')
                    d = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    d = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    d = c - 'A' + 10;
                if (d < 0)
                    return false;
                // Checking after each digit keeps code from overflowing: it is at most 0x10FFFF
                // before the next multiplication, which fits in 32 bits. "&#x41;" gives 4, then 4
                // * 16 + 1 = 65, the letter A.
                code = code * (hex ? 16 : 10) + char32_t(d);
                if (code > 0x10FFFF)
                    return false;
            }
            if (code == 0)
                return false;
            appendCodePoint(out, code);
        } else if (name == "amp") {
            out += u'&';
        } else if (name == "lt") {
            out += u'<';
        } else if (name == "gt") {
            out += u'>';
        } else if (name == "quot") {
            out += u'"';
        } else if (name == "apos") {
            out += u'\'';
        } else {
            // Tells an unknown reference from plain text: in "Tom & Jerry;" the name would be "
            // Jerry", and its space makes the text malformed.
            for (const char c : name) {
                if (!isNameChar(c))
                    return false;
            }
            appendUtf8(out, text.substr(amp, semi - amp + 1));
        }
        from = semi + 1;
    }
}

// Both views point into the text being parsed, so an element must not be used once the reader's
// buffer changes.
struct Attribute {
    View name;
    View value; // as written, references not decoded
};

// One element read whole: its attributes, its own text (CDATA included) and its children.
struct Element {
    View name;
    std::vector<Attribute> attributes;
    // Holds no text of the children: for <a>x<b>y</b>z</a> it is "xz", with "y" in the child.
    QString text;
    std::vector<Element> children;

    // Gives an empty view for a missing attribute as well as for an empty one; hasAttribute tells
    // them apart. If a name is repeated, the first one counts.
    View attribute(View wanted) const {
        for (const Attribute &a : attributes) {
            if (a.name == wanted)
                return a.value;
        }
        return {};
    }
    bool hasAttribute(View wanted) const {
        for (const Attribute &a : attributes) {
            if (a.name == wanted)
                return true;
        }
        return false;
    }
};

// A strict reader of one element and what it holds: every tag closed in order, every "&" a
// reference, nothing after the element but blanks.
class ElementParser {
public:
    explicit ElementParser(View text)
        : m_text(text) {}

    // On false, root may be partly filled and is to be discarded.
    bool parse(Element &root) {
        if (!element(root, 0))
            return false;
        skipSpace();
        return m_pos == m_text.size();
    }

private:
    // Bounds the recursion between element and content. The root has depth 0, so 17 nested levels
    // are accepted and the next one fails the whole element.
    static constexpr int kMaxDepth = 16;

    // Reads one element from its "<" to the end of its closing tag, leaving m_pos just behind it.
    // A self-closing tag returns early, without text or children.
    bool element(Element &out, int depth) {
        if (depth > kMaxDepth || !consume('<'))
            return false;
        const std::size_t nameStart = m_pos;
        while (m_pos < m_text.size() && isNameChar(m_text[m_pos]))
            ++m_pos;
        if (m_pos == nameStart)
            return false;
        out.name = m_text.substr(nameStart, m_pos - nameStart);
        for (;;) {
            const bool spaced = skipSpace();
            if (m_pos >= m_text.size())
                return false;
            const char c = m_text[m_pos];
            if (c == '/') {
                ++m_pos;
                return consume('>');
            }
            if (c == '>') {
                ++m_pos;
                break;
            }
            // An attribute needs a blank before it, so a="1"b="2" is rejected.
            if (!spaced || !attribute(out))
                return false;
        }
        return content(out, depth);
    }

    bool attribute(Element &out) {
        const std::size_t nameStart = m_pos;
        while (m_pos < m_text.size() && isNameChar(m_text[m_pos]))
            ++m_pos;
        if (m_pos == nameStart)
            return false;
        const View name = m_text.substr(nameStart, m_pos - nameStart);
        skipSpace();
        if (!consume('='))
            return false;
        skipSpace();
        if (m_pos >= m_text.size() || (m_text[m_pos] != '"' && m_text[m_pos] != '\''))
            return false;
        const char quote = m_text[m_pos++];
        const std::size_t close = m_text.find(quote, m_pos);
        if (close == View::npos)
            return false;
        const View value = m_text.substr(m_pos, close - m_pos);
        // XML forbids a raw "<" in an attribute value. Finding one usually means that a closing
        // quote is missing and the search ran on into later markup.
        if (value.find('<') != View::npos)
            return false;
        out.attributes.push_back({name, value});
        m_pos = close + 1;
        return true;
    }

    // Collects text and children until the closing tag, which must carry this element's own name.
    // Text around a comment, a CDATA section or a child is joined in out.text.
    bool content(Element &out, int depth) {
        for (;;) {
            const std::size_t lt = m_text.find('<', m_pos);
            if (lt == View::npos)
                return false;
            if (!decode(m_text.substr(m_pos, lt - m_pos), out.text))
                return false;
            m_pos = lt;
            const View rest = m_text.substr(lt);
            if (rest.starts_with("</")) {
                m_pos += 2;
                const std::size_t nameStart = m_pos;
                while (m_pos < m_text.size() && isNameChar(m_text[m_pos]))
                    ++m_pos;
                if (m_text.substr(nameStart, m_pos - nameStart) != out.name)
                    return false;
                skipSpace();
                return consume('>');
            }
            if (rest.starts_with("<![CDATA[")) {
                const std::size_t end = m_text.find("]]>", lt + 9);
                if (end == View::npos)
                    return false;
                // CDATA is taken literally, so "&amp;" stays as five characters here, while in
                // ordinary text it becomes "&".
                appendUtf8(out.text, m_text.substr(lt + 9, end - lt - 9));
                m_pos = end + 3;
                continue;
            }
            if (rest.starts_with("<!--")) {
                const std::size_t end = m_text.find("-->", lt + 4);
                if (end == View::npos)
                    return false;
                m_pos = end + 3;
                continue;
            }
            // Whatever else starts with "<" has to be a child. A processing instruction fails in
            // element, because "?" is no name character.
            Element child;
            if (!element(child, depth + 1))
                return false;
            out.children.push_back(std::move(child));
        }
    }

    bool skipSpace() {
        const std::size_t from = m_pos;
        while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
            ++m_pos;
        return m_pos > from;
    }

    bool consume(char c) {
        if (m_pos >= m_text.size() || m_text[m_pos] != c)
            return false;
        ++m_pos;
        return true;
    }

    View m_text;
    std::size_t m_pos = 0;
};

// Yields an empty string for a malformed reference too, so callers that require a value reject
// both cases with one isEmpty check.
QString attributeText(const Element &element, View name) {
    QString out;
    if (!decode(element.attribute(name), out))
        return {};
    return out;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d) {
    // Counts years from March, which puts the leap day at the end of the year; January and
    // February belong to the year before.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days, and 719468 shifts day zero to 1970-01-01. For that date
    // y is 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468 = 0.
    return era * 146097 + qint64(doe) - 719468;
}

// Reads exactly count decimal digits, and fails if the text is too short. On failure value may
// hold the digits read so far, so callers must not use it.
bool digits(View text, std::size_t from, std::size_t count, int &value) {
    if (from + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

struct Kind {
    View opening; // "<programme"
    View closing; // "</programme>"
};
constexpr Kind kProgramme{"<programme", "</programme>"};
constexpr Kind kChannel{"<channel", "</channel>"};

// Whether `rest` starts an element of that kind, or may once more bytes come (`waitMore`).
bool starts(View rest, const Kind &kind, bool &waitMore) {
    const std::size_t n = kind.opening.size();
    // One character past the name is needed to tell "<channel" from a longer name such as
    // "<channels". waitMore is only ever raised here, so the test for the second kind keeps the
    // answer of the first.
    if (rest.size() <= n) {
        waitMore = waitMore || kind.opening.starts_with(rest);
        return false;
    }
    return rest.starts_with(kind.opening) && (isSpace(rest[n]) || rest[n] == '>' || rest[n] == '/');
}

// Where the element that starts at `from` ends, or npos while it is not all there; `broken` when
// another element of its kind starts before it ends.
std::size_t elementEnd(View buffer, std::size_t from, const Kind &kind, bool &broken) {
    broken = false;
    const std::size_t tagEnd = buffer.find('>', from);
    if (tagEnd == View::npos)
        return View::npos;
    if (buffer[tagEnd - 1] == '/')
        return tagEnd + 1;
    const View closing = kind.closing;
    const std::size_t close = buffer.find(closing, tagEnd + 1);
    const std::size_t next = buffer.find(kind.opening, tagEnd + 1);
    // A new opening before the closing tag means this element was never closed. Returning the
    // start of the new one loses only the broken element, not its successor.
    if (next != View::npos && (close == View::npos || next < close)) {
        broken = true;
        return next;
    }
    return close == View::npos ? View::npos : close + closing.size();
}

} // namespace

XmltvReader::XmltvReader(Sinks sinks, QString preferredLanguage)
    : m_sinks(std::move(sinks))
    , m_language(std::move(preferredLanguage)) {}

// Turns "YYYYMMDDhhmm", with optional seconds and an optional offset, into Unix seconds; without
// an offset the time is taken as UTC. "20240101120000 +0100" gives 19723 * 86400 + 43200 - 3600 =
// 1704106800.
std::optional<qint64> XmltvReader::parseTime(QByteArrayView bytes) {
    const View text = view(bytes);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!digits(text, 0, 4, y) || !digits(text, 4, 2, mo) || !digits(text, 6, 2, d) ||
        !digits(text, 8, 2, h) || !digits(text, 10, 2, mi))
        return std::nullopt;
    std::size_t pos = 12;
    // Seconds may be left out. The failed attempt can leave a digit in s, hence the reset in the
    // other branch.
    if (digits(text, 12, 2, s))
        pos = 14;
    else
        s = 0;
    // A second of 60 is let through for leap seconds, and counts as the first second of the next
    // minute.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60)
        return std::nullopt;
    qint64 offset = 0;
    while (pos < text.size() && isSpace(text[pos]))
        ++pos;
    if (pos < text.size()) {
        const char sign = text[pos];
        int oh = 0, om = 0;
        if ((sign != '+' && sign != '-') || !digits(text, pos + 1, 2, oh) || !digits(text, pos + 3, 2, om) ||
            oh > 14 || om > 59)
            return std::nullopt;
        // Subtracted below, because a local time east of Greenwich is ahead of UTC.
        offset = (sign == '-' ? -1 : 1) * (oh * 3600 + om * 60);
        pos += 5;
        while (pos < text.size() && isSpace(text[pos]))
            ++pos;
        if (pos != text.size())
            return std::nullopt;
    }
    return daysFromCivil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 + mi * 60 + s - offset;
}

// A chunk may end anywhere, even inside a tag or a UTF-8 character, since an element is parsed
// only once it is complete in the buffer.
void XmltvReader::feed(QByteArrayView bytes) {
    m_bytes += bytes.size();
    m_buffer.append(bytes.data(), bytes.size());
    scan();
    // Runs after scan, whose views point into the buffer. Waiting until at least half of it is
    // done means a removal never moves more bytes than it drops, which keeps the total cost in
    // proportion to the input.
    if (m_done >= kCompactAfter && m_done * 2 >= m_buffer.size()) {
        m_buffer.remove(0, m_done);
        m_done = 0;
    }
}

// Works from m_done, the first byte not yet dealt with. On each return for lack of data m_done
// stays at the unfinished "<", so the next call examines that element again. Sinks run inside this
// loop and must not call feed, which could move the buffer under the views.
void XmltvReader::scan() {
    const View buffer = view(m_buffer);
    for (;;) {
        const std::size_t lt = buffer.find('<', std::size_t(m_done));
        if (lt == View::npos) {
            m_done = m_buffer.size();
            return;
        }
        const View rest = buffer.substr(lt);
        bool waitMore = false;
        const Kind *kind = starts(rest, kProgramme, waitMore) ? &kProgramme
                           : starts(rest, kChannel, waitMore) ? &kChannel
                                                              : nullptr;
        // While finishing, no more bytes can come, so an undecided start is treated like other
        // markup.
        if (!kind && waitMore && !m_finishing) {
            m_done = qsizetype(lt);
            return; // too little yet to tell what comes
        }
        if (!kind) {
            // Anything else at the top: the declaration, comments, <tv> and </tv>.
            if (rest.starts_with("<tv") && rest.size() > 3 && (isSpace(rest[3]) || rest[3] == '>'))
                m_sawTv = true;
            else if (rest.starts_with("</tv"))
                m_sawEnd = true;
            // A comment is skipped up to its own end mark, as it may hold ">" or even whole
            // programmes that are not to be read.
            const View closing = rest.starts_with("<!--") ? View("-->") : View(">");
            const std::size_t end = buffer.find(closing, lt + 1);
            if (end == View::npos) {
                m_done = qsizetype(lt);
                return;
            }
            m_done = qsizetype(end + closing.size());
            continue;
        }
        bool broken = false;
        const std::size_t end = elementEnd(buffer, lt, *kind, broken);
        if (end == View::npos) {
            // Waiting is fine up to the limit; beyond it one unclosed element would make the
            // buffer grow with the rest of the guide.
            if (buffer.size() - lt <= std::size_t(kMaxElement)) {
                m_done = qsizetype(lt);
                return;
            }
            broken = true; // never closed: resynchronise at the next element
            // npos is the largest size_t, so min picks the nearer opening and an absent one loses
            // by itself.
            const std::size_t next =
                std::min(buffer.find("<programme", lt + 1), buffer.find("<channel", lt + 1));
            ++m_unreadable;
            m_done = next == View::npos ? m_buffer.size() : qsizetype(next);
            continue;
        }
        const QByteArrayView element(buffer.data() + lt, qsizetype(end - lt));
        if (broken || !(kind == &kProgramme ? readProgramme(element) : readChannel(element)))
            ++m_unreadable;
        // Moves on whether or not the element could be read, so a bad one is counted once and not
        // tried again.
        m_done = qsizetype(end);
    }
}

bool XmltvReader::readChannel(QByteArrayView text) {
    Element element;
    if (!ElementParser(view(text)).parse(element))
        return false;
    GuideChannel channel;
    channel.id = attributeText(element, "id");
    if (channel.id.isEmpty())
        return false;
    for (const Element &child : element.children) {
        // The first name that is not blank wins: a blank one trims to empty and leaves the place
        // to the next.
        if (child.name == "display-name" && channel.name.isEmpty())
            channel.name = child.text.trimmed();
        else if (child.name == "icon" && channel.icon.isEmpty())
            channel.icon = attributeText(child, "src");
    }
    ++m_channels;
    if (m_sinks.channel)
        m_sinks.channel(std::move(channel));
    return true;
}

bool XmltvReader::readProgramme(QByteArrayView text) {
    Element element;
    if (!ElementParser(view(text)).parse(element))
        return false;
    GuideProgramme p;
    p.channel = attributeText(element, "channel");
    const View startText = element.attribute("start");
    const std::optional<qint64> start =
        parseTime(QByteArrayView(startText.data(), qsizetype(startText.size())));
    // Without a channel or a valid start the programme cannot be placed in the guide, so it is
    // refused.
    if (p.channel.isEmpty() || !start)
        return false;
    p.start = *start;
    // A missing stop is allowed and resolved by deliver, but a stop that is present has to be
    // valid: an empty one fails parseTime and rejects the programme.
    if (element.hasAttribute("stop")) {
        const View stopText = element.attribute("stop");
        const std::optional<qint64> stop =
            parseTime(QByteArrayView(stopText.data(), qsizetype(stopText.size())));
        if (!stop || *stop <= p.start)
            return false;
        p.stop = *stop;
    }
    bool titleInLanguage = false;
    for (const Element &child : element.children) {
        if (child.name == "title") {
            const bool inLanguage = !m_language.isEmpty() && attributeText(child, "lang") == m_language;
            // Takes the first title, then lets the first one in the preferred language replace it.
            // With "de" preferred, titles in en, de, de end with the second. The match is exact,
            // so "de-DE" does not count.
            if (p.title.isEmpty() || (inLanguage && !titleInLanguage)) {
                p.title = child.text.trimmed();
                titleInLanguage = inLanguage;
            }
        } else if (child.name == "desc" && p.description.isEmpty()) {
            p.description = child.text.trimmed();
        } else if (child.name == "category" && p.category.isEmpty()) {
            p.category = child.text.trimmed();
        } else if (child.name == "episode-num" && p.episode.isEmpty()) {
            p.episode = child.text.trimmed();
        } else if (child.name == "icon" && p.icon.isEmpty()) {
            p.icon = attributeText(child, "src");
        }
    }
    deliver(std::move(p));
    return true;
}

void XmltvReader::deliver(GuideProgramme &&programme) {
    // A programme without a stop waits for the next start of its channel.
    const auto open = m_open.find(programme.channel);
    if (open != m_open.end()) {
        GuideProgramme waiting = std::move(open.value());
        m_open.erase(open);
        // A start of 1000 followed by one of 1600 closes the waiting programme at 1600. If the
        // next start is not later, no sensible stop exists and the waiting one is dropped; the new
        // programme is handled either way.
        if (programme.start > waiting.start) {
            waiting.stop = programme.start;
            ++m_programmes;
            if (m_sinks.programme)
                m_sinks.programme(std::move(waiting));
        } else {
            ++m_unreadable;
        }
    }
    // Zero stands for no stop. The channel's slot in m_open was emptied above, so at most one
    // programme per channel waits.
    if (programme.stop == 0) {
        m_open.insert(programme.channel, std::move(programme));
        return;
    }
    ++m_programmes;
    if (m_sinks.programme)
        m_sinks.programme(std::move(programme));
}

bool XmltvReader::finish() {
    m_finishing = true;
    scan();
    // Programmes still waiting have no successor to end them, so they are counted as unreadable
    // and not delivered. Clearing m_open keeps a repeated call from counting them twice.
    m_unreadable += m_open.size();
    m_open.clear();
    return m_sawTv && m_sawEnd;
}
