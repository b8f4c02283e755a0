/*
 * Exercises subject downloads end to end against a real catalogue server process, checking what
 * ends up installed in the cache folder. Each test must call start() first. start() runs the
 * server and publishes the demo bank as two subjects. It then wires a DownLoadModel, a Session and
 * a SubjectChooser to one Caches folder. subject() fetches the published listing the way the app
 * does, and the chooser's result is followed by polling the download list or the completion
 * notifications counted in m_completions. exec() and databaseOf() read the installed bank back so
 * each test can check what was installed or kept.
 */
#include "bank/DatabaseManager.h"
#include "bank/SqlConnection.h"
#include "catalogue/BankInstaller.h"
#include "catalogue/DownLoadModel.h"
#include "catalogue/SubjectChooser.h"
#include "platform/AlertView.h"
#include "platform/core/NotificationCenter.h"
#include "server/PublishedCatalogue.h"
#include "session/Session.h"
#include "tests/support/CuttingProxy.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/ServiceUser.h"
#include "tests/support/WindowPoints.h"
#include "tools/BankArchive.h"
#include "tools/BankSource.h"
#include "tools/ZipWriter.h"
#include "workspace/Configuration.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A real catalogue service with the demo bank published as three subjects.
class DownloadTest : public ::testing::Test {
protected:
    // Every other helper dereferences the members made here, so this runs first in each test. The
    // arguments go straight to the server, which lets a test slow transfers down or fix the listen
    // address. A failed ASSERT inside this void helper only returns from the helper.
    void start(const QStringList& serverArguments = {})
    {
        m_server = std::make_unique<ServerProcess>(serverArguments);
        ASSERT_TRUE(m_server->isRunning());
        // The demo bank is kept in m_bank so tests can compare installed question counts and
        // prompts against it.
        const BankSource::ReadResult source = BankSource::read(QStringLiteral(ORVANE_DEMO_BANK));
        ASSERT_TRUE(source.content);
        m_bank = *source.content;
        // Both subjects share the same content and version "1"; only their dir2, and so their
        // archive path and install folder, differ.
        publish(QStringLiteral("zyys"), QStringLiteral("中医执业医师"), QStringLiteral("1"),
                m_bank);
        publish(QStringLiteral("zyzl"), QStringLiteral("中医助理医师"), QStringLiteral("1"),
                m_bank);

        // The download model and the session use the same Caches folder, so archives are unpacked
        // where the session looks for its banks. The session is handed the same download model.
        m_downloads = std::make_unique<DownLoadModel>(m_dir.filePath(QStringLiteral("Caches")),
                                                      Configuration::bankPassphrase());
        m_model = std::make_unique<Session>(
            QStringLiteral("tester"),
            Session::Device{m_dir.filePath(QStringLiteral("Documents")),
                            m_dir.filePath(QStringLiteral("Caches")),
                            Configuration::bankPassphrase(), m_downloads.get()});
        // Borrowed from the session; it stays valid only while m_model lives.
        m_manager = &m_model->databaseManager();
        m_chooser = std::make_unique<SubjectChooser>(m_model->dbModel(), m_model->cachesFolder(),
                                                     *m_manager, *m_downloads);
        m_window.resize(320, 568);
        m_window.show();
        // Counts every completion notification, failed transfers included, which is why tests wait
        // on this counter rather than on idle() when they expect a failure.
        NotificationCenter::defaultCenter().addObserver(
            &m_window, QString::fromLatin1(DownLoadModel::kDownLoadComplete),
            [this](const Notification&) { ++m_completions; });
    }

    // Builds an encrypted archive at build/<dir2>-<version>.zip, e.g. "zyys" and "2" give
    // build/zyys-2.zip, then registers it with the server's catalogue. Both steps return an empty
    // string on success.
    void publish(const QString& dir2, const QString& name, const QString& version,
                 const BankContent& bank)
    {
        const QString archive =
            m_dir.filePath(QStringLiteral("build/%1-%2.zip").arg(dir2, version));
        ASSERT_EQ(BankArchive::build(bank, archive, Configuration::bankPassphrase()), QString());
        // The install folder seen by the tests is this prefix, an underscore and dir2, e.g.
        // zy_zyys.
        PublishedCatalogue::Subject subject{QStringLiteral("中医"),
                                            QStringLiteral("全国"),
                                            QStringLiteral("zhongyi"),
                                            name,
                                            QStringLiteral("zy"),
                                            dir2,
                                            version};
        ASSERT_EQ(PublishedCatalogue(m_server->dataFolder()).publish(archive, subject), QString());
    }

    // Returns the first catalogue entry whose dir2 matches, searching every region of the first
    // listed profession only. When none matches it records a non-fatal failure and returns an
    // empty KeMuDTO, so the test continues and fails later on its fields.
    KeMuDTO subject(const QString& dir2)
    {
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(
            QUrl(m_server->url() + QStringLiteral("/mobi/verData.php?type=iphone"))));
        // waitUntil keeps the event loop running, which the reply needs in order to finish.
        EXPECT_TRUE(waitUntil([reply] { return reply->isFinished(); }));
        AllDto all;
        all.encodeWith(QJsonDocument::fromJson(reply->readAll()).array());
        reply->deleteLater();
        for (const AddressKeMuPtr& region : all.subject.value(0)->addressArray) {
            for (const KeMuDTOPtr& entry : region->keMuArray) {
                if (entry->dir2 == dir2)
                    return *entry;
            }
        }
        ADD_FAILURE() << "no subject " << dir2.toStdString();
        return {};
    }

    // Maps an install folder to <caches>/<folder>/MedicalDB/MedicalDB.db.
    QString databaseOf(const QString& folder) const
    {
        return QDir(m_model->cachesFolder())
            .filePath(folder + QStringLiteral("/MedicalDB/MedicalDB.db"));
    }

    QString exec(const QString& folder, const QString& sql)
    {
        std::unique_ptr<SqlConnection> db =
            SqlConnection::open(databaseOf(folder), Configuration::bankPassphrase());
        std::optional<ResultSet> rows = db ? db->executeQuery(sql) : std::nullopt;
        return rows && rows->next() ? rows->stringForColumnIndex(0) : QStringLiteral("<none>");
    }

    // Successful downloads leave the list once installed, but failed ones stay in it. So idle()
    // only means every download succeeded or none was started.
    bool idle() const { return m_downloads->downLoadList().isEmpty(); }

    // Declared first so it is destroyed last, after every object that writes into the temporary
    // folder.
    QTemporaryDir m_dir;
    std::unique_ptr<ServerProcess> m_server;
    BankContent m_bank;
    std::unique_ptr<DownLoadModel> m_downloads;
    // The signed-in user's session, whose bank the downloads close while installing.
    std::unique_ptr<Session> m_model;
    DatabaseManager* m_manager = nullptr;
    std::unique_ptr<SubjectChooser> m_chooser;
    QWidget m_window;
    int m_completions = 0;
};

TEST_F(DownloadTest, ChoosingAMissingSubjectDownloadsAndInstallsIt)
{
    // Choosing a subject fills in the session's bank settings at once and queues exactly one
    // download.
    start();
    const KeMuDTO zyys = subject(QStringLiteral("zyys"));
    m_chooser->chooseSubject(zyys);
    EXPECT_EQ(m_model->dbModel().currentPath(), QStringLiteral("zy_zyys"));
    EXPECT_EQ(m_model->dbModel().categoryName(), QStringLiteral("中医执业医师"));
    EXPECT_EQ(m_model->dbModel().currentDBVersion(), QStringLiteral("1"));
    // The download link and digest are taken from the catalogue entry as listed.
    EXPECT_EQ(m_model->dbModel().downPath(), zyys.downlink);
    EXPECT_EQ(m_model->dbModel().downSha256(), zyys.sha256);
    ASSERT_EQ(m_downloads->downLoadList().size(), 1);
    ASSERT_TRUE(waitUntil([this] { return idle(); }, 20000));
    EXPECT_EQ(m_completions, 1);
    EXPECT_TRUE(m_model->hasDB());
    // The installed bank must hold every question of the demo bank.
    EXPECT_EQ(exec(QStringLiteral("zy_zyys"), QStringLiteral("select count(*) from tQue")),
              QString::number(m_bank.questions.size()));
    EXPECT_TRUE(QFile::exists(QDir(m_model->imgPath()).filePath(QStringLiteral("taiji.png"))));
    EXPECT_FALSE(QFile::exists(m_model->zipPath())) << "the archive is gone once unpacked";

    // Chosen again while installed: no request.
    m_chooser->chooseSubject(zyys);
    EXPECT_TRUE(idle());
}

// The catalogue gives a digest: nothing of the archive is unpacked while it
// arrives, only once the whole file is known to be the one published.
TEST_F(DownloadTest, AnArchiveWithADigestIsUnpackedOnlyOnceChecked)
{
    // Throttled to 20000 bytes per second so the transfer lasts long enough to be polled while it
    // runs.
    start({QStringLiteral("--bytes-per-second"), QStringLiteral("20000")});
    const KeMuDTO zyys = subject(QStringLiteral("zyys"));
    // A SHA-256 digest in hex is 64 characters.
    ASSERT_EQ(zyys.sha256.size(), 64);
    m_chooser->chooseSubject(zyys);
    const QDir folder(QDir(m_model->cachesFolder()).filePath(QStringLiteral("zy_zyys")));
    bool unpackedEarly = false;
    ASSERT_TRUE(waitUntil(
        [&] {
            // A download counts as still transferring while its entry is listed and not yet
            // installing. Any MedicalDB.* folder seen in that phase marks an early unpack, and the
            // OR keeps one such sighting for the rest of the wait.
            const bool transferring = !idle() && !m_downloads->downLoadList().first()->installing;
            unpackedEarly =
                unpackedEarly || (transferring && !folder
                                                       .entryList({QStringLiteral("MedicalDB.*")},
                                                                  QDir::Dirs | QDir::NoDotAndDotDot)
                                                       .isEmpty());
            return idle();
        },
        30000));
    EXPECT_FALSE(unpackedEarly) << "entries were unpacked before the digest was checked";
    EXPECT_TRUE(m_model->hasDB());
}

TEST_F(DownloadTest, TwoSubjectsAtOnceEndInTheirOwnFolders)
{
    start();
    const KeMuDTO first = subject(QStringLiteral("zyys"));
    const KeMuDTO second = subject(QStringLiteral("zyzl"));
    // Both choices are made before either transfer ends, so the list holds two entries at once.
    m_chooser->chooseSubject(first);
    m_chooser->chooseSubject(second);
    EXPECT_EQ(m_downloads->downLoadList().size(), 2);
    ASSERT_TRUE(waitUntil([this] { return idle(); }, 20000));
    for (const char* folder : {"zy_zyys", "zy_zyzl"})
        EXPECT_TRUE(QFile::exists(databaseOf(QString::fromLatin1(folder)))) << folder;
}

TEST_F(DownloadTest, ChoosingARunningDownloadSaysSo)
{
    start();
    // A limit of zero lets no archive bytes through, so the download stays running for the whole
    // test.
    const CuttingProxy cutting(m_server->url(), 0); // transfers never complete
    ASSERT_TRUE(cutting.isRunning());
    KeMuDTO zyys = subject(QStringLiteral("zyys"));
    // Routes only this subject's archive through the proxy; the catalogue itself still comes from
    // the server.
    zyys.downlink.replace(m_server->url(), cutting.url());
    EXPECT_TRUE(m_chooser->chooseSubject(zyys).ok());
    // The second choice of a running download returns an error message and queues nothing more.
    const Result<SubjectChoice> again = m_chooser->chooseSubject(zyys);
    EXPECT_FALSE(again.ok());
    EXPECT_EQ(again.message(), QStringLiteral("中医执业医师正在下载中"));
    EXPECT_TRUE(AlertView::visibleAlerts(&m_window).isEmpty())
        << "the screen shows it, not the model";
    EXPECT_EQ(m_downloads->downLoadList().size(), 1);
}

TEST_F(DownloadTest, ABrokenTransferResumesAndInstallsTheSameBank)
{
    start();
    const KeMuDTO zyys = subject(QStringLiteral("zyys"));
    const QString archive =
        PublishedCatalogue(m_server->dataFolder()).archivePath(QStringLiteral("zy_zyys.zip"));
    // The cut falls just past the middle, e.g. a 1000-byte archive is broken after 501 bytes.
    const qint64 half = QFileInfo(archive).size() / 2 + 1;
    // The archive served by a second service behind a proxy that breaks every transfer after
    // half the bytes.
    ServerProcess cutting;
    ASSERT_TRUE(cutting.isRunning());
    const CuttingProxy proxy(cutting.url(), half);
    ASSERT_TRUE(proxy.isRunning());
    // The copy goes to a side name first and is then renamed into banks/, so the served path only
    // ever holds a complete file.
    ASSERT_TRUE(QFile::copy(archive, QDir(cutting.dataFolder()).filePath(QStringLiteral("x"))));
    QDir(cutting.dataFolder()).mkpath(QStringLiteral("banks"));
    ASSERT_TRUE(
        QFile::rename(QDir(cutting.dataFolder()).filePath(QStringLiteral("x")),
                      QDir(cutting.dataFolder()).filePath(QStringLiteral("banks/zy_zyys.zip"))));
    KeMuDTO viaCutting = zyys;
    viaCutting.downlink = proxy.url() + QStringLiteral("/banks/zy_zyys.zip");

    m_chooser->chooseSubject(viaCutting);
    // The broken transfer ends in a completion notification while its entry stays in the list
    // marked failed.
    ASSERT_TRUE(waitUntil([this] { return m_completions == 1; }, 20000));
    ASSERT_EQ(m_downloads->downLoadList().size(), 1);
    EXPECT_TRUE(m_downloads->downLoadList().first()->failed);
    EXPECT_FALSE(m_model->hasDB());
    const QString part = m_model->zipPath() + QStringLiteral(".part");
    // The received bytes stay on disk as the archive path plus ".part", which the resume continues
    // from.
    EXPECT_EQ(QFileInfo(part).size(), half) << "the part is kept";

    m_chooser->chooseSubject(viaCutting); // a failed download no longer blocks a new start
    ASSERT_TRUE(waitUntil([this] { return idle(); }, 20000));
    ASSERT_TRUE(m_model->hasDB());

    // Byte for byte the bank a straight download installs.
    QTemporaryDir straight;
    const QString otherCaches = straight.filePath(QStringLiteral("C"));
    DownLoadModel otherDownloads(otherCaches, Configuration::bankPassphrase());
    otherDownloads.beginDownLoad(zyys.downlink, QStringLiteral("zy_zyys"), zyys.subname);
    ASSERT_TRUE(waitUntil([&] { return otherDownloads.downLoadList().isEmpty(); }, 20000));
    QFile resumed(databaseOf(QStringLiteral("zy_zyys")));
    QFile direct(QDir(otherCaches).filePath(QStringLiteral("zy_zyys/MedicalDB/MedicalDB.db")));
    ASSERT_TRUE(resumed.open(QIODevice::ReadOnly) && direct.open(QIODevice::ReadOnly));
    EXPECT_EQ(resumed.readAll(), direct.readAll());
}

// The service goes away in the middle of a transfer, as when the phone loses
// its connection, and comes back at the same address: the failed download,
// started again (as 正在下载 offers), continues from the bytes that arrived.
TEST_F(DownloadTest, ADownloadTheServiceDroppedResumesWhenItIsBack)
{
    // A fixed free port lets the restarted server come back at the address the download already
    // uses.
    const QStringList listen{QStringLiteral("--listen"),
                             QStringLiteral("127.0.0.1:%1").arg(freeLocalPort())};
    start(listen + QStringList{QStringLiteral("--bytes-per-second"), QStringLiteral("20000")});
    const KeMuDTO zyys = subject(QStringLiteral("zyys"));
    m_chooser->chooseSubject(zyys);
    ASSERT_EQ(m_downloads->downLoadList().size(), 1);
    HttpManage* dropped = m_downloads->downLoadList().first();
    // The kill has to land mid-transfer, so it waits until some bytes have arrived.
    ASSERT_TRUE(waitUntil([dropped] { return dropped->request->bytesReceived() > 0; }));

    m_server->kill();
    ASSERT_TRUE(waitUntil([dropped] { return dropped->failed; }, 20000));
    EXPECT_FALSE(m_model->hasDB());
    const qint64 arrived = QFileInfo(m_model->zipPath() + QStringLiteral(".part")).size();
    ASSERT_GT(arrived, 0) << "the part is kept";

    // The same data folder serves the same archive, so the resumed bytes match the ones already
    // kept.
    ServerProcess back(listen, m_server->dataFolder());
    ASSERT_TRUE(back.isRunning());
    m_downloads->retry(dropped);
    ASSERT_EQ(m_downloads->downLoadList().size(), 1);
    // The retried request starts from exactly the size of the kept part.
    EXPECT_EQ(m_downloads->downLoadList().first()->request->resumedFrom(), arrived);
    ASSERT_TRUE(waitUntil([this] { return idle(); }, 20000));
    EXPECT_TRUE(m_model->hasDB());
    EXPECT_EQ(exec(QStringLiteral("zy_zyys"), QStringLiteral("select count(*) from tQue")),
              QString::number(m_bank.questions.size()));
}

TEST_F(DownloadTest, APartTheServiceCannotContinueIsStartedAnew)
{
    start();
    const KeMuDTO zyys = subject(QStringLiteral("zyys"));
    const QString folder = QDir(m_model->cachesFolder()).filePath(QStringLiteral("zy_zyys"));
    QDir().mkpath(folder);
    // The part sits where the download looks for one, so the first attempt tries to continue it.
    QFile stale(QDir(folder).filePath(QStringLiteral("MedicalDB.zip.part")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray(10'000'000, 'x')); // longer than the archive: no range can continue it
    stale.close();

    m_chooser->chooseSubject(zyys);
    // The range cannot be served, so the first attempt fails and its part is deleted. The second
    // choice then starts from the first byte and installs.
    ASSERT_TRUE(waitUntil([this] { return m_completions == 1; }, 20000));
    EXPECT_TRUE(m_downloads->downLoadList().first()->failed);
    EXPECT_FALSE(QFile::exists(stale.fileName()));
    m_chooser->chooseSubject(zyys);
    ASSERT_TRUE(waitUntil([this] { return idle(); }, 20000));
    EXPECT_TRUE(m_model->hasDB());
}

TEST_F(DownloadTest, ANewerVersionKeepsTheUsersAnswersFavouritesAndNotes)
{
    start();
    m_chooser->chooseSubject(subject(QStringLiteral("zyys")));
    ASSERT_TRUE(waitUntil([this] { return idle(); }, 20000));
    // Marks the first question with user state in the installed version-1 bank. The block ends
    // before the upgrade so this connection is released first.
    const QString firstId = m_bank.questions.front().queId;
    {
        std::unique_ptr<SqlConnection> db = SqlConnection::open(
            databaseOf(QStringLiteral("zy_zyys")), Configuration::bankPassphrase());
        ASSERT_TRUE(db->executeUpdate(
            QStringLiteral("update tQue set userStatus = 1, userAnswer = 'B', userFav = 1, "
                           "userNote = '易错' where queId = ?"),
            {firstId}));
    }
    // Version 2 differs only in the first question's prompt.
    BankContent newer = m_bank;
    newer.questions.front().prompt = QStringLiteral("新版解析");
    publish(QStringLiteral("zyys"), QStringLiteral("中医执业医师"), QStringLiteral("2"), newer);

    // Opening the bank first checks that installing over the open bank works.
    ASSERT_TRUE(m_manager->openDataBase()) << "the subject being upgraded is the open bank";
    m_chooser->chooseSubject(subject(QStringLiteral("zyys")));
    ASSERT_EQ(m_downloads->downLoadList().size(), 1) << "a newer version downloads again";
    QList<double> unpacked;
    // Records every unpack progress fraction the entry reports; the last one must be exactly 1.0.
    QObject::connect(m_downloads->downLoadList().first(), &HttpManage::installProgressed, &m_window,
                     [&](double fraction) { unpacked.append(fraction); });
    ASSERT_TRUE(waitUntil([this] { return idle(); }, 20000));
    ASSERT_FALSE(unpacked.isEmpty()) << "unpacking reports its progress";
    EXPECT_DOUBLE_EQ(unpacked.last(), 1.0);
    // The open bank was closed for the swap and reopened on the new file.
    EXPECT_TRUE(m_manager->isDatabaseOpened());
    QString prompt;
    // Reads through the manager's own queue to show that the reopened connection sees the new
    // file.
    m_manager->databaseQueue()->runWithConnection([&](SqlConnection& db) {
        std::optional<ResultSet> rows =
            db.executeQuery(QStringLiteral("select prompt from tQue where queId = ?"), {firstId});
        if (rows && rows->next())
            prompt = rows->stringForColumnIndex(0);
    });
    EXPECT_EQ(prompt, QStringLiteral("新版解析"));
    // Concatenates the new prompt with the four user columns, so one comparison shows that the new
    // content arrived and the user state was carried over.
    const QString row =
        QStringLiteral(
            "select prompt || '|' || userStatus || '|' || userAnswer || '|' || userFav || '|' "
            "|| userNote from tQue where queId = %1")
            .arg(firstId);
    EXPECT_EQ(exec(QStringLiteral("zy_zyys"), row), QStringLiteral("新版解析|1|B|1|易错"));

    // Version 2 is installed now, so choosing the subject again queues nothing.
    m_chooser->chooseSubject(subject(QStringLiteral("zyys")));
    EXPECT_TRUE(idle()) << "the installed version is current";
}

TEST_F(DownloadTest, AnArchiveWithoutABankIsReportedFailedAndTheInstalledBankStays)
{
    start();
    m_chooser->chooseSubject(subject(QStringLiteral("zyys")));
    ASSERT_TRUE(waitUntil([this] { return idle(); }, 20000));
    // The zip holds a file with the database's name but with filler bytes in place of a bank.
    const QString junk = m_dir.filePath(QStringLiteral("junk.zip"));
    {
        ZipWriter zip(junk);
        ASSERT_TRUE(zip.addData(QStringLiteral("MedicalDB.db"), QByteArray(220, 't')));
        ASSERT_TRUE(zip.close());
    }
    // Published as version 2 so the chooser sees an update and downloads it.
    PublishedCatalogue::Subject entry{QStringLiteral("中医"),    QStringLiteral("全国"),
                                      QStringLiteral("zhongyi"), QStringLiteral("中医执业医师"),
                                      QStringLiteral("zy"),      QStringLiteral("zyys"),
                                      QStringLiteral("2")};
    ASSERT_EQ(PublishedCatalogue(m_server->dataFolder()).publish(junk, entry), QString());
    const int before = m_completions;
    m_chooser->chooseSubject(subject(QStringLiteral("zyys")));
    ASSERT_TRUE(waitUntil([&] { return m_completions == before + 1; }, 20000));
    ASSERT_EQ(m_downloads->downLoadList().size(), 1);
    EXPECT_TRUE(m_downloads->downLoadList().first()->failed) << "shown as 下载失败";
    // After the failed install, the version-1 bank and its recorded version are both still in
    // place.
    EXPECT_EQ(exec(QStringLiteral("zy_zyys"), QStringLiteral("select count(*) from tQue")),
              QString::number(m_bank.questions.size()));
    EXPECT_EQ(BankInstaller::installedVersion(
                  QDir(m_model->cachesFolder()).filePath(QStringLiteral("zy_zyys"))),
              u"1");
}

// A mirror that serves another (valid) bank than the one the catalogue
// lists: its digest gives it away, nothing of it is installed or kept.
TEST_F(DownloadTest, AnArchiveThatIsNotTheOnePublishedIsNotInstalled)
{
    start();
    m_chooser->chooseSubject(subject(QStringLiteral("zyys")));
    ASSERT_TRUE(waitUntil([this] { return idle(); }, 20000));
    // Publishing version 2 puts its digest into the listing, which is then fetched before the
    // served file is swapped.
    BankContent newer = m_bank;
    newer.questions.front().prompt = QStringLiteral("新版解析");
    publish(QStringLiteral("zyys"), QStringLiteral("中医执业医师"), QStringLiteral("2"), newer);
    const KeMuDTO listed = subject(QStringLiteral("zyys"));
    ASSERT_EQ(listed.sha256.size(), 64);
    // A different but well-formed bank replaces the published archive at the served path.
    BankContent other = m_bank;
    other.questions.front().prompt = QStringLiteral("篡改");
    const QString swapped = m_dir.filePath(QStringLiteral("swapped.zip"));
    ASSERT_EQ(BankArchive::build(other, swapped, Configuration::bankPassphrase()), QString());
    const QString served =
        PublishedCatalogue(m_server->dataFolder()).archivePath(QStringLiteral("zy_zyys.zip"));
    ASSERT_TRUE(QFile::remove(served));
    ASSERT_TRUE(QFile::copy(swapped, served));

    const int before = m_completions;
    m_chooser->chooseSubject(listed);
    // Only the digest tells this archive apart. The download fails and the installed prompt stays
    // that of the first version.
    ASSERT_TRUE(waitUntil([&] { return m_completions == before + 1; }, 20000));
    ASSERT_EQ(m_downloads->downLoadList().size(), 1);
    EXPECT_TRUE(m_downloads->downLoadList().first()->failed) << "shown as 下载失败";
    EXPECT_EQ(
        exec(QStringLiteral("zy_zyys"), QStringLiteral("select prompt from tQue where queId = %1")
                                            .arg(m_bank.questions.front().queId)),
        m_bank.questions.front().prompt)
        << "the installed bank stays";
    EXPECT_FALSE(QFile::exists(m_model->zipPath())) << "the wrong archive is not kept";
}

// A part of the old archive is never continued with bytes of a republished
// one: the resume restarts from the first byte.
TEST_F(DownloadTest, AResumeAfterTheArchiveChangedStartsAgain)
{
    start();
    const KeMuDTO zyys = subject(QStringLiteral("zyys"));
    const QString archive =
        PublishedCatalogue(m_server->dataFolder()).archivePath(QStringLiteral("zy_zyys.zip"));
    // The proxy cuts every transfer after two thirds of the original archive, e.g. 600 bytes of a
    // 900-byte file.
    const qint64 cut = QFileInfo(archive).size() * 2 / 3;
    ServerProcess cutting;
    ASSERT_TRUE(cutting.isRunning());
    const CuttingProxy proxy(cutting.url(), cut);
    ASSERT_TRUE(proxy.isRunning());
    // Replaces the served archive with another file. It stages a copy, removes the old file or
    // accepts that none exists, then renames the copy in, so the path never holds a half-written
    // file.
    const auto serve = [&](const QString& file) {
        const QString banks = QDir(cutting.dataFolder()).filePath(QStringLiteral("banks"));
        QDir().mkpath(banks);
        const QString staged = QDir(cutting.dataFolder()).filePath(QStringLiteral("staged"));
        QFile::remove(staged);
        ASSERT_TRUE(QFile::copy(file, staged));
        ASSERT_TRUE(QFile::remove(banks + QStringLiteral("/zy_zyys.zip")) ||
                    !QFile::exists(banks + QStringLiteral("/zy_zyys.zip")));
        ASSERT_TRUE(QFile::rename(staged, banks + QStringLiteral("/zy_zyys.zip")));
    };
    serve(archive);
    KeMuDTO viaCutting = zyys;
    // Without a digest the only thing that can stop the old part being joined to the new file is
    // the range request's condition.
    viaCutting.sha256.clear(); // the two files differ: the check under test is If-Range
    viaCutting.downlink = proxy.url() + QStringLiteral("/banks/zy_zyys.zip");
    m_chooser->chooseSubject(viaCutting);
    ASSERT_TRUE(waitUntil([this] { return m_completions == 1; }, 20000));
    ASSERT_TRUE(m_downloads->downLoadList().first()->failed);

    BankContent newer = m_bank;
    newer.questions.front().prompt = QStringLiteral("新版解析");
    const QString rebuilt = m_dir.filePath(QStringLiteral("newer.zip"));
    ASSERT_EQ(BankArchive::build(newer, rebuilt, Configuration::bankPassphrase()), QString());
    // The served file now differs from the one whose first two thirds are kept in the part.
    serve(rebuilt);

    // The resume comes back whole and is cut again; the next one continues
    // the new file's part and completes.
    m_chooser->chooseSubject(viaCutting);
    // The second completion is the failed resume. Its body came back whole and was cut again, so
    // no bank may have been installed from the mixed bytes.
    ASSERT_TRUE(waitUntil([this] { return m_completions == 2; }, 20000));
    EXPECT_FALSE(m_model->hasDB()) << "a spliced archive was taken for the bank";
    // This attempt continues the new file's part from the cut point and completes.
    m_chooser->chooseSubject(viaCutting);
    ASSERT_TRUE(waitUntil([this] { return idle(); }, 20000));
    ASSERT_TRUE(m_model->hasDB());
    EXPECT_EQ(
        exec(QStringLiteral("zy_zyys"), QStringLiteral("select prompt from tQue where queId = %1")
                                            .arg(m_bank.questions.front().queId)),
        QStringLiteral("新版解析"));
}

} // namespace
