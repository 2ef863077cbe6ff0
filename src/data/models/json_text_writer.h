#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>

// Writes compact JSON text straight into a byte array. The cache stores every record as this
// text, a hundred thousand rows at a time, so it avoids building a QJsonObject first.
// Keys are written as given (they are plain ASCII constants); strings are escaped as JSON
// requires and written as UTF-8; doubles in their shortest form that reads back equal.
class JsonTextWriter {
public:
    explicit JsonTextWriter(QByteArray &out)
        : m_out(out) {}

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view key);

    void value(const QString &text);
    void value(qint64 number);
    void value(double number);
    void value(const QStringList &texts);
    void null();

    template <typename T> void value(const std::optional<T> &maybe) {
        if (maybe)
            value(*maybe);
        else
            null();
    }

private:
    void separate();

    QByteArray &m_out;
    bool m_needComma = false;
};
