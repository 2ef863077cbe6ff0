#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/utils/guide_time.h"
#include "presentation/shared/record_list_model.h"

#include <QCoro/QCoroTask>

class AppRouter;
class AppSettings;
class IptvRepository;

// A past programme as the catch-up list shows it.
struct CatchUpRow {
    QString title; // decoded
    QString date;  // "dd/MM" of the start in the user's zone, "" when unreadable
    QString span;  // "HH:mm — HH:mm" (or 12-hour), "" when the start is unreadable
    QString start; // the start as received, for the recording's address
    int durationMinutes = 0;
    bool operator==(const CatchUpRow &) const = default;
};

// The catch-up dialog's state: the past programmes of one channel that the server keeps as
// recordings, and playing one of them. Created by CatchUpDialog.qml and destroyed with it; a load
// that ends after that is dropped.
//
// Guide texts carry no zone: they are the server's time. A listing's Unix times, when present,
// decide whether it has ended, how long it is and when it is shown to have run; its start text
// names the recording.
class CatchUpController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 streamId READ streamId WRITE setStreamId NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    // Roles: title, date, span.
    Q_PROPERTY(RecordListModel *listings READ listings CONSTANT)

public:
    static constexpr int kMaxListings = 50;
    static constexpr int kDefaultMinutes = 60;

    struct Services {
        IptvRepository *repository = nullptr;  // none: nothing loads
        AppRouter *router = nullptr;           // none: playing a programme does not navigate
        const AppSettings *settings = nullptr; // the time format; none: 24-hour times
    };

    // For QML: the services the root installed (see ControllerServices).
    explicit CatchUpController(QObject *parent = nullptr);
    explicit CatchUpController(const Services &services, QObject *parent = nullptr);

    qint64 streamId() const { return m_streamId; }
    void setStreamId(qint64 streamId);
    bool isLoading() const { return m_isLoading; }
    QString error() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    RecordListModel *listings() { return &m_listings; }
    const QList<CatchUpRow> &rows() const { return m_listings.records(); }

    // Asks the repository for the channel's programme table and keeps the programmes that have
    // ended, newest start first, at most 50.
    Q_INVOKABLE void loadCatchUp();
    QCoro::Task<> load();

    // The rows of a programme-table reply, as of `now`, with times in the user's zone. Throws
    // TypeError when the reply's "epg_listings" is not a list of objects.
    static QList<CatchUpRow>
    buildListings(const QJsonObject &reply, const QDateTime &now,
                  GuideTime::ClockStyle style = GuideTime::ClockStyle::TwentyFourHour);
    // The title as GuideTime::title() shows it; "Unknown" for no title.
    Q_INVOKABLE static QString decodeTitle(const QString &title);
    // The timeshift path's start form, "YYYY-MM-DD:HH-MM", from a guide start text; the text
    // unchanged when it cannot be read.
    static QString timeshiftStart(const QString &startText);

    // The recording's address for a row of `listings`; "" for an index outside the list.
    Q_INVOKABLE QString recordingUrl(int index) const;
    // Plays a row in the player screen: pushes "/player" with the address as recordingUrl() gives
    // it, the decoded title and "/live" to return to.
    Q_INVOKABLE void openPlayer(int index);

signals:
    void changed();

private:
    QPointer<AppRouter> m_router;
    IptvRepository *m_repository = nullptr;
    const AppSettings *m_settings = nullptr;
    qint64 m_streamId = 0;
    bool m_isLoading = true;
    std::optional<QString> m_error;
    RecordList<CatchUpRow> m_listings;
    int m_generation = 0;
};
