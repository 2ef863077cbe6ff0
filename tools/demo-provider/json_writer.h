// A streaming JSON writer that encodes the way PHP's json_encode does by default: "/" as "\/",
// every non-ASCII character as \uXXXX (UTF-16 units, lower-case hex), keys in insertion order.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <charconv>
#include <vector>

// Builds JSON text in one buffer through chained calls. m_counts holds one counter for each open
// object or array, so key() and value() can tell whether a comma is due; key() also sets
// m_afterKey, so that the value right after it adds neither a comma nor a count. Nesting is not
// checked: the caller pairs every begin with its end and writes keys only inside an open object.
class JsonWriter {
public:
    // php: escape as PHP does; otherwise "/" and non-ASCII are written as they are (UTF-8).
    explicit JsonWriter(qsizetype reserve = 0, bool php = true)
        : m_php(php) {
        m_out.reserve(reserve);
    }

    JsonWriter &beginObject() {
        value();
        m_out += '{';
        m_counts.push_back(0);
        return *this;
    }
    JsonWriter &endObject() {
        m_out += '}';
        m_counts.pop_back();
        return *this;
    }
    JsonWriter &beginArray() {
        value();
        m_out += '[';
        m_counts.push_back(0);
        return *this;
    }
    JsonWriter &endArray() {
        m_out += ']';
        m_counts.pop_back();
        return *this;
    }

    JsonWriter &key(const char *name) {
        // The counter is read, then raised: the first key sees 0 and gets no comma, the second
        // sees 1 and gets one. The name is written without escaping, so it must need none.
        if (m_counts.back()++)
            m_out += ',';
        m_out += '"';
        m_out += name;
        m_out += "\":";
        m_afterKey = true;
        return *this;
    }

    JsonWriter &str(QStringView s) {
        value();
        escape(s);
        return *this;
    }
    JsonWriter &str(const QString &s) { return str(QStringView(s)); }
    JsonWriter &str(const char *s) { return str(QString::fromUtf8(s)); }
    JsonWriter &num(qint64 n) {
        value();
        m_out += QByteArray::number(n);
        return *this;
    }
    // A whole number written as text, as servers that keep numbers in text columns do.
    JsonWriter &quoted(qint64 n) {
        value();
        m_out += '"';
        m_out += QByteArray::number(n);
        m_out += '"';
        return *this;
    }
    JsonWriter &dbl(double d) {
        value();
        char buf[32];
        // to_chars writes the shortest text that reads back as the same double, whatever the
        // locale, and adds no terminating zero, so the length comes from res.ptr. 7 becomes "7"
        // and then "7.0".
        auto res = std::to_chars(buf, buf + sizeof buf, d);
        QByteArray text(buf, res.ptr - buf);
        // PHP keeps a fraction on whole floats (7.0), so a reader sees a float either way.
        if (!text.contains('.') && !text.contains('e') && !text.contains("inf") && !text.contains("nan"))
            text += ".0";
        m_out += text;
        return *this;
    }
    JsonWriter &boolean(bool b) {
        value();
        m_out += b ? "true" : "false";
        return *this;
    }
    JsonWriter &null() {
        value();
        m_out += "null";
        return *this;
    }
    // Pre-encoded JSON (for example a cached element).
    JsonWriter &raw(const QByteArray &json) {
        // The bytes count as a single element and are not examined, so they must be exactly one
        // complete JSON value.
        value();
        m_out += json;
        return *this;
    }

    const QByteArray &data() const { return m_out; }
    // Moves the text out instead of copying it, so this is the last call on a writer.
    QByteArray take() { return std::move(m_out); }

    static void escapeInto(QByteArray &out, QStringView s, bool php = true) {
        static const char hex[] = "0123456789abcdef";
        out += '"';
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t c = s[i].unicode();
            if (!php && c >= 0x80) {
                qsizetype j = i;
                // The whole run of non-ASCII units is converted together, because a surrogate pair
                // split in two would not give valid UTF-8. i then stops at the run's last unit, as
                // the loop adds one.
                while (j < s.size() && s[j].unicode() >= 0x80)
                    ++j;
                out += s.mid(i, j - i).toUtf8();
                i = j - 1;
                continue;
            }
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '/':
                if (php)
                    out += "\\/";
                else
                    out += '/';
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c >= 0x80) {
                    char u[6] = {'\\',       'u', hex[(c >> 12) & 15], hex[(c >> 8) & 15], hex[(c >> 4) & 15],
                                 hex[c & 15]};
                    out.append(u, 6);
                } else {
                    out += char(c);
                }
            }
        }
        out += '"';
    }

private:
    void value() {
        if (m_afterKey) {
            m_afterKey = false;
            return;
        }
        // A value at the top level has no counter and needs no comma.
        if (!m_counts.empty() && m_counts.back()++)
            m_out += ',';
    }
    void escape(QStringView s) { escapeInto(m_out, s, m_php); }

    QByteArray m_out;
    std::vector<int> m_counts;
    bool m_afterKey = false;
    bool m_php = true;
};
