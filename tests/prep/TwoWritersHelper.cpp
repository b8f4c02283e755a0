// One of two processes of the same user writing at once: it logs an answer
// to the user's store, turns a page (the question's verdict goes to the bank
// on the bank's writer thread) and saves a chapter position to the settings
// file, count times as fast as it can. Exits 0 once everything is written,
// 1 when a write was given up.
#include "bank/DAO.h"
#include "bank/DatabaseManager.h"
#include "prep/AnswerLog.h"
#include "prep/UserStore.h"
#include "workspace/Configuration.h"
#include "workspace/DBPathModel.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7) {
        std::fprintf(stderr, "usage: two-writers-helper BANK STORE DOCUMENTS USER TAG FIRST_ID "
                             "(TAG: a name for this writer; it answers FIRST_ID on, 100 times)\n");
        return 2;
    }
    const QString bank = args.at(1);
    const QString tag = args.at(5);
    const int firstId = args.at(6).toInt();
    constexpr int kAnswers = 100;
    DatabaseManager manager([bank] { return bank; }, Configuration::bankPassphrase());
    std::shared_ptr<UserStore> store = UserStore::open(args.at(2));
    DBPathModel settings(args.at(4), args.at(3));
    if (!manager.openDataBase() || !store)
        return 1;
    AnswerLog log;
    for (int i = 0; i < kAnswers; ++i) {
        const QString questionId = QString::number(firstId + i);
        log.append(store, {{QDateTime::currentDateTimeUtc(), QStringLiteral("zy_zyys"), questionId,
                            QStringLiteral("A"), AnswerRecord::Verdict::Wrong}});
        auto question = std::make_shared<Question>();
        question->medicalId = questionId;
        question->currentAnswer = QStringLiteral("A");
        DAO(manager).markAndRefresh(question, false);
        settings.saveCategory(QStringLiteral("%1-%2").arg(tag).arg(i), QString::number(i),
                              QStringLiteral("章"));
    }
    log.waitForWritten();
    // Any work on the bank waits for the verdicts handed to its writer thread.
    const bool bankWritten = DAO(manager).bankReadable();
    return bankWritten && log.unwrittenCount() == 0 ? 0 : 1;
}
