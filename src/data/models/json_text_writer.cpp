/*
 * Appends JSON tokens to the caller's byte array, with m_needComma as the only state between
 * calls. A finished value or closed container sets it, an opened container or a key clears it, and
 * separate() acts on it before the next token. No nesting stack is needed, because a closed
 * container is itself a finished value to whatever encloses it. The caller must pair begin with
 * end and follow each key with one value.
 */
#include "json_text_writer.h"

#include <charconv>
#include <cmath>

void JsonTextWriter::separate() {
    if (m_needComma)
        m_out.append(',');
}

void JsonTextWriter::beginObject() {
    separate();
    m_out.append('{');
    m_needComma = false;
}

void JsonTextWriter::endObject() {
    m_out.append('}');
    m_needComma = true;
}

void JsonTextWriter::beginArray() {
    separate();
    m_out.append('[');
    m_needComma = false;
}

void JsonTextWriter::endArray() {
    m_out.append(']');
    m_needComma = true;
}

void JsonTextWriter::key(std::string_view key) {
    separate();
    m_out.append('"');
    m_out.append(key.data(), qsizetype(key.size()));
    m_out.append("\":", 2);
    m_needComma = false;
}

void JsonTextWriter::value(const QString &text) {
    separate();
    m_needComma = true;
    static constexpr char hex[] = "0123456789abcdef";
    const qsizetype length = text.size();
    // Kept as an offset because the resize below may move the buffer; the write pointer is taken
    // only afterwards.
    const qsizetype start = m_out.size();
    // Worst case: every code unit becomes a six-byte \u escape.
    m_out.resize(start + 6 * length + 2);
    char *out = m_out.data() + start;
    *out++ = '"';
    const char16_t *in = reinterpret_cast<const char16_t *>(text.utf16());
    const char16_t *end = in + length;
    while (in < end) {
        char32_t c = *in++;
        if (c < 0x80) {
            if (c >= 0x20 && c != '"' && c != '\\') {
                *out++ = char(c);
                continue;
            }
            *out++ = '\\';
            switch (c) {
            case '"':
                *out++ = '"';
                break;
            case '\\':
                *out++ = '\\';
                break;
            case '\b':
                *out++ = 'b';
                break;
            case '\f':
                *out++ = 'f';
                break;
            case '\n':
                *out++ = 'n';
                break;
            case '\r':
                *out++ = 'r';
                break;
            case '\t':
                *out++ = 't';
                break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = hex[c >> 4];
                *out++ = hex[c & 0xf];
            }
            continue;
        }
        if (c >= 0xd800 && c <= 0xdbff && in < end && *in >= 0xdc00 && *in <= 0xdfff) {
            // Joins a surrogate pair and consumes its second half: d83d de00 gives 0x10000 +
            // 0xf400 + 0x200 = 0x1f600.
            c = 0x10000 + ((c - 0xd800) << 10) + (*in++ - 0xdc00);
        } else if (c >= 0xd800 && c <= 0xdfff) {
            c = 0xfffd; // a lone surrogate has no UTF-8 form
        }
        // The code point's size picks two, three or four bytes; 0xe9 becomes c3 a9.
        if (c < 0x800) {
            *out++ = char(0xc0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            *out++ = char(0xe0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3f));
            *out++ = char(0x80 | (c & 0x3f));
        } else {
            *out++ = char(0xf0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3f));
            *out++ = char(0x80 | ((c >> 6) & 0x3f));
            *out++ = char(0x80 | (c & 0x3f));
        }
    }
    *out++ = '"';
    // Cuts off the unused part of the worst-case reservation.
    m_out.resize(out - m_out.constData());
}

void JsonTextWriter::value(qint64 number) {
    separate();
    m_needComma = true;
    // The longest qint64, -9223372036854775808, takes 20 characters; to_chars adds no terminator,
    // so the length comes from result.ptr.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    m_out.append(buffer, result.ptr - buffer);
}

void JsonTextWriter::value(double number) {
    if (!std::isfinite(number)) {
        // Must come before separate(), since null() writes its own comma.
        null(); // JSON has no infinities or NaN
        return;
    }
    separate();
    m_needComma = true;
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    m_out.append(buffer, result.ptr - buffer);
}

void JsonTextWriter::value(const QStringList &texts) {
    beginArray();
    for (const QString &text : texts)
        value(text);
    endArray();
}

void JsonTextWriter::null() {
    separate();
    m_needComma = true;
    m_out.append("null", 4);
}
