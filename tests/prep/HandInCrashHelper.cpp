// Sits and hands in 全真模考 papers in a loop until it is killed, through the
// exam room's own path: a paper drawn from the bank, started and answered in
// the user's store, then marked into the bank and the store by
// PaperMarking::handIn. Says on standard output which paper ids are committed.
#include "bank/DAO.h"
#include "bank/DatabaseManager.h"
#include "prep/MockPaper.h"
#include "prep/PaperMarking.h"
#include "prep/UserStore.h"
#include "workspace/Configuration.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>

namespace {

const QString kSubject = QStringLiteral("zy_zyys");

// Right, wrong or left empty, in turn; the first question takes the round's turn.
std::optional<QString> answerFor(const Question& question, int turn)
{
    switch (turn % 3) {
    case 0: return question.answer;
    case 1: return question.answer == u"A" ? QStringLiteral("B") : QStringLiteral("A");
    default: return std::nullopt;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: hand-in-crash-helper BANK STORE\n");
        return 2;
    }
    const QString bank = args.at(1);
    DatabaseManager manager([bank] { return bank; }, Configuration::bankPassphrase());
    std::shared_ptr<UserStore> store = UserStore::open(args.at(2));
    if (!manager.openDataBase() || !store)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    QObject screen; // stands for the timed screen the result goes back to
    HandInWriter writer(manager);
    for (int round = 0;; ++round) {
        DAO dao(manager);
        const QList<QuestionPtr> paper = MockPaper::draw(dao, MockPaper::settingsFor({}, dao));
        if (paper.isEmpty())
            return 1;
        PaperMarking::Sitting sitting;
        sitting.subject = kSubject;
        sitting.timeLimit = 150 * 60;
        sitting.handedIn = QDateTime::currentDateTimeUtc();
        OpenPaper underWay{
            kSubject, sitting.handedIn, sitting.timeLimit, 60, {}, {}, {}, 0, {}, {}, {}, {}, -1};
        for (const QuestionPtr& question : paper) {
            underWay.questionIds.append(question->medicalId);
            underWay.answers.append(std::nullopt);
        }
        if (!store->startPaper(underWay))
            return 1;
        // The answers chosen, saved together as the timed screen saves a change.
        QList<std::pair<int, std::optional<QString>>> answers;
        for (int i = 0; i < paper.size(); ++i) {
            paper[i]->currentAnswer = answerFor(*paper[i], round + i);
            answers.append({i, paper[i]->currentAnswer});
        }
        if (!store->saveAnswers(kSubject, answers))
            return 1;
        QEventLoop handedIn;
        qint64 id = 0;
        PaperMarking::handIn(paper, sitting, writer, store, &screen,
                             [&](const PaperRecord& record, const Result<>&) {
                                 id = record.id;
                                 handedIn.quit();
                             });
        handedIn.exec();
        if (id <= 0)
            return 1;
        std::printf("stored %lld\n", static_cast<long long>(id));
        std::fflush(stdout);
    }
}
