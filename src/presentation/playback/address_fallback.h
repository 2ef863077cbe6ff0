#pragma once

#include <QString>
#include <QStringList>

// The addresses one stream may play from, tried in order: a failure moves to the next until none
// is left. Both players keep one; it holds no timers and sends nothing.
class AddressFallback {
public:
    // A movie address and its extension variants, in the order to try: the address itself, then
    // .mkv, .mp4, .avi, .m3u8 and .ts in place of its extension (none for an address with a query).
    static QStringList variantsOf(const QString &url);
    // "HLS" for ".m3u8", "MPEG-TS" for ".ts", "RAW" for anything else.
    static QString formatOf(const QString &url);

    // Starts over with these candidates, at the first.
    void reset(const QStringList &candidates);
    // Back to the first candidate.
    void restart() { m_index = 0; }
    // After the current candidate failed: true when another is left, which becomes current.
    bool advance();

    QStringList candidates() const { return m_candidates; }
    int index() const { return m_index; }
    bool hasCurrent() const { return m_index >= 0 && m_index < m_candidates.size(); }
    // "" past the last.
    QString current() const { return m_candidates.value(m_index); }
    // "HLS", then " → MPEG-TS" and " → RAW" as far as the list reaches; "" for none.
    QString formatsTried() const;

private:
    QStringList m_candidates;
    int m_index = 0;
};
