// velomar-bench reply: what one big reply costs in memory. A loopback server on a thread of its own
// sends (1) a movie list of about --list-mb MB with its length announced, which the service client
// downloads and decodes into pieces as a refresh does, and (2) a chunked body of --refused-mb MB,
// longer than the client's limit, which it must refuse. Each prints the growth of the resident size
// at its peak, against the reply's size and the limit.

#include "bench_commands.h"
#include "bench_support.h"

#include "core/utils/task_wait.h"
#include "data/remote/xtream_api_service.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

// Serves every request from a file (length announced) or as a chunked stream of --refused-mb MB of
// JSON-looking bytes, read and written in small slices as the socket drains, so the server itself
// holds next to nothing.
class SliceServer : public QTcpServer {
public:
    SliceServer(QString listFile, qint64 chunkedBytes)
        : m_listFile(std::move(listFile))
        , m_chunkedBytes(chunkedBytes) {}

protected:
    void incomingConnection(qintptr handle) override {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            const QByteArray request = socket->readAll();
            if (!request.contains("\r\n\r\n"))
                return;
            const bool chunked = request.contains("chunked");
            auto file = std::make_shared<QFile>(m_listFile);
            auto left = std::make_shared<qint64>(m_chunkedBytes);
            if (chunked) {
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: "
                              "chunked\r\n\r\n");
            } else {
                if (!file->open(QIODevice::ReadOnly))
                    return socket->disconnectFromHost();
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                              QByteArray::number(file->size()) + "\r\n\r\n");
            }
            auto more = [socket, file, chunked, left] {
                constexpr qint64 kSlice = 256 * 1024;
                while (socket->bytesToWrite() < 4 * kSlice) {
                    if (chunked) {
                        if (*left <= 0) {
                            if (*left == 0)
                                socket->write("0\r\n\r\n");
                            *left = -1;
                            return;
                        }
                        const qint64 n = std::min(*left, kSlice);
                        *left -= n;
                        socket->write(QByteArray::number(n, 16) + "\r\n" + QByteArray(n, ' ') + "\r\n");
                    } else {
                        const QByteArray slice = file->read(kSlice);
                        if (slice.isEmpty())
                            return;
                        socket->write(slice);
                    }
                }
            };
            connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    QString m_listFile;
    qint64 m_chunkedBytes;
};

// A movie list of about `megabytes` MB in the form panels send, written a record at a time.
bool writeList(const QString &path, int megabytes, qint64 *records) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("[");
    const qint64 target = qint64(megabytes) * 1000 * 1000;
    qint64 n = 0;
    while (file.size() < target) {
        ++n;
        const QByteArray record =
            QByteArray(n > 1 ? "," : "") + "{\"num\":" + QByteArray::number(n) + ",\"name\":\"Movie number " +
            QByteArray::number(n) +
            " (2019)\",\"stream_type\":\"movie\",\"stream_id\":" + QByteArray::number(n) +
            ",\"stream_icon\":\"http:\\/\\/img.example\\/p\\/" + QByteArray::number(n) +
            ".jpg\",\"rating\":\"6.8\",\"rating_5based\":3.4,\"added\":\"1700000000\",\"is_adult\":0,"
            "\"category_id\":\"" +
            QByteArray::number(n % 100 + 1) + "\",\"category_ids\":[" + QByteArray::number(n % 100 + 1) +
            "],\"container_extension\":\"mkv\",\"custom_sid\":\"\",\"direct_source\":\"\"}";
        file.write(record);
    }
    file.write("]");
    *records = n;
    return true;
}

double mib(qint64 kib) {
    return kib / 1024.0;
}

} // namespace

int runReplyBench(const QStringList &args) {
    const int listMb = intOption(args, QStringLiteral("--list-mb"), 300);
    const int refusedMb = intOption(args, QStringLiteral("--refused-mb"), 600);
    QTemporaryDir dir;
    const QString listFile = dir.filePath(QStringLiteral("list.json"));
    qint64 records = 0;
    if (!writeList(listFile, listMb, &records)) {
        std::fprintf(stderr, "reply: cannot write %s\n", qPrintable(listFile));
        return 1;
    }
    const qint64 listBytes = QFile(listFile).size();

    QThread serverThread;
    auto *server = new SliceServer(listFile, qint64(refusedMb) * 1000 * 1000);
    server->moveToThread(&serverThread);
    serverThread.start();
    quint16 port = 0;
    QMetaObject::invokeMethod(
        server,
        [server, &port] {
            server->listen(QHostAddress::LocalHost, 0);
            port = server->serverPort();
        },
        Qt::BlockingQueuedConnection);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);

    HttpSettings settings = XtreamApiService::defaultSettings();
    std::printf("reply limit %.0f MiB; %lld records, %.1f MB of list text\n",
                settings.maxReplyBytes / 1048576.0, qlonglong(records), listBytes / 1e6);

    int failures = 0;
    {
        XtreamApiService api(settings);
        std::atomic<qint64> decoded{0}; // the pieces arrive on the decoding threads
        resetPeakMemory();
        const qint64 before = currentMemoryKiB();
        try {
            TaskWait::waitFor(api.getVodStreamPieces({base, QStringLiteral("u"), QStringLiteral("p")},
                                                     [&decoded](qsizetype, QList<VodItemModel> &&piece) {
                                                         decoded += piece.size(); // dropped, as rows would go
                                                     }),
                              600000);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "reply: the list failed: %s\n", e.what());
            ++failures;
        }
        const qint64 peak = peakMemoryKiB() - before;
        std::printf("list     %.1f MB, %lld records decoded: peak +%.0f MiB (%.2f x its size)\n",
                    listBytes / 1e6, qlonglong(decoded.load()), mib(peak), peak * 1024.0 / double(listBytes));
    }
    {
        HttpClient client(settings);
        resetPeakMemory();
        const qint64 before = currentMemoryKiB();
        bool refused = false;
        try {
            TaskWait::waitFor(
                client.get(QUrl(base + QStringLiteral("/chunked")), HttpClient::ReplySize::FullList), 600000);
        } catch (const HttpError &e) {
            refused = e.kind() == HttpError::Kind::TooLarge;
        }
        const qint64 peak = peakMemoryKiB() - before;
        std::printf("refused  %d MB chunked: %s, peak +%.0f MiB (%.2f x the limit)\n", refusedMb,
                    refused ? "refused as too large" : "NOT REFUSED", mib(peak),
                    peak * 1024.0 / double(settings.maxReplyBytes));
        failures += refused ? 0 : 1;
    }

    QMetaObject::invokeMethod(
        server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return failures == 0 ? 0 : 1;
}
