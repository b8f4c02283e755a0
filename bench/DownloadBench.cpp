// Download and installation of a 50,000-question bank archive from the local
// service, beside two baselines: in-process, reading the same bytes from a
// socket into a file and unpacking both archives with minizip; and curl
// writing the archive with unzip unpacking both archives.
// Every iteration downloads the same archive: the first one derives the new
// bank's key (about 60 ms, overlapped with the transfer), later ones find it
// known, as an upgrade of a bank opened before does.
#include "catalogue/ArchiveExtractor.h"
#include "catalogue/DownLoadModel.h"
#include "server/PublishedCatalogue.h"
#include "tools/BankArchive.h"
#include "tools/SyntheticBank.h"
#include "workspace/Configuration.h"
#include "workspace/Digest.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

struct Service {
    Service()
    {
        const QString archive = dir.filePath(QStringLiteral("bank.zip"));
        const QString error = BankArchive::build(synthesizeBank({50000, 500, 1}), archive,
                                                 Configuration::bankPassphrase());
        if (!error.isEmpty())
            qFatal("cannot build the bank: %s", qPrintable(error));
        PublishedCatalogue catalogue(dir.filePath(QStringLiteral("service")));
        catalogue.publish(archive,
                          {QStringLiteral("p"), QStringLiteral("r"), QString(), QStringLiteral("s"),
                           QStringLiteral("synth"), QStringLiteral("bank"), QStringLiteral("1")});
        // The app checks the archive against the catalogue's digest, as it does for a real one.
        sha256 = catalogue
                     .document(QString())[0][QStringLiteral("address")][0]
                                         [QStringLiteral("subject")][0][QStringLiteral("sha256")]
                     .toString();
        server.start(QStringLiteral(ORVANE_SERVER_EXE),
                     {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                      QStringLiteral("--data"), dir.filePath(QStringLiteral("service"))});
        server.waitForReadyRead(10000);
        url = QString::fromUtf8(server.readLine())
                  .trimmed()
                  .mid(QStringLiteral("listening on ").size()) +
              QStringLiteral("/banks/synth_bank.zip");
    }
    ~Service()
    {
        server.terminate();
        server.waitForFinished(5000);
    }
    QTemporaryDir dir;
    QProcess server;
    QString url;
    QString sha256;
};

Service& service()
{
    static Service shared;
    return shared;
}

// Argument 1: the archive is checked against the catalogue's digest, as the
// app does for our catalogue; 0: a catalogue without digests.
void BM_DownloadAndInstall(benchmark::State& state)
{
    Service& s = service();
    const bool checked = state.range(0) != 0;
    const QString caches = s.dir.filePath(QStringLiteral("caches"));
    for (auto _ : state) {
        state.PauseTiming();
        QDir(caches).removeRecursively();
        DownLoadModel downloads(caches, Configuration::bankPassphrase());
        state.ResumeTiming();
        downloads.beginDownLoad(s.url, QStringLiteral("synth_bank"), QStringLiteral("s"), {},
                                checked ? s.sha256 : QString());
        while (!downloads.downLoadList().isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!QFileInfo::exists(caches + QStringLiteral("/synth_bank/MedicalDB/MedicalDB.db"))) {
            state.SkipWithError("the bank was not installed");
            break;
        }
    }
    state.counters["archive_MB"] =
        double(QFileInfo(s.dir.filePath(QStringLiteral("service/banks/synth_bank.zip"))).size()) /
        1048576.0;
}
BENCHMARK(BM_DownloadAndInstall)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

// The same work: argument 1 hashes the bytes as they are written, with the
// same library, and compares with the catalogue's digest before unpacking.
void BM_DownloadBaseline_SocketAndMinizip(benchmark::State& state)
{
    Service& s = service();
    const bool checked = state.range(0) != 0;
    const QUrl url(s.url);
    const QString work = s.dir.filePath(QStringLiteral("in-process"));
    const QByteArray request = "GET " + url.path().toUtf8() +
                               " HTTP/1.1\r\nHost: " + url.host().toUtf8() +
                               "\r\nConnection: close\r\n\r\n";
    for (auto _ : state) {
        state.PauseTiming();
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        state.ResumeTiming();
        QTcpSocket socket;
        socket.connectToHost(url.host(), quint16(url.port()));
        socket.waitForConnected(5000);
        socket.write(request);
        QFile archive(work + QStringLiteral("/MedicalDB.zip"));
        archive.open(QIODevice::WriteOnly);
        QByteArray head;
        bool inBody = false;
        Sha256Digest digest;
        while (socket.state() == QAbstractSocket::ConnectedState || socket.bytesAvailable() > 0) {
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(5000))
                break;
            QByteArray chunk = socket.readAll();
            if (!inBody) {
                head += chunk;
                const qsizetype end = head.indexOf("\r\n\r\n");
                if (end < 0)
                    continue;
                chunk = head.mid(end + 4);
                inBody = true;
            }
            archive.write(chunk);
            if (checked)
                digest.update(chunk.constData(), chunk.size());
        }
        archive.close();
        if (checked && digest.hex() != s.sha256) {
            state.SkipWithError("the digest differs");
            break;
        }
        extractArchive(archive.fileName(), work + QStringLiteral("/MedicalDB"));
        extractArchive(work + QStringLiteral("/MedicalDB/images.zip"),
                       work + QStringLiteral("/MedicalDB"));
    }
}
BENCHMARK(BM_DownloadBaseline_SocketAndMinizip)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

void BM_DownloadBaseline_CurlAndUnzip(benchmark::State& state)
{
    Service& s = service();
    const QString work = s.dir.filePath(QStringLiteral("baseline"));
    const QString script =
        QStringLiteral("curl -s -o '%1/MedicalDB.zip' '%2' && unzip -q -o '%1/MedicalDB.zip' -d "
                       "'%1/MedicalDB' && unzip -q -o '%1/MedicalDB/images.zip' -d '%1/MedicalDB'")
            .arg(work, s.url);
    for (auto _ : state) {
        state.PauseTiming();
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        state.ResumeTiming();
        QProcess::execute(QStringLiteral("bash"), {QStringLiteral("-c"), script});
    }
}
BENCHMARK(BM_DownloadBaseline_CurlAndUnzip)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
