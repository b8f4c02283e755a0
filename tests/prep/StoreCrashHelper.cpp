// Starts and hands in papers (and sets exam dates) in a user's store in a loop
// until it is killed, saying on standard output which paper ids are committed.
#include "prep/UserStore.h"

#include <QCoreApplication>

#include <cstdio>

// Takes one argument, the store path. It exits with 2 on wrong usage and 1 when opening or a write
// fails, and otherwise loops until it is killed.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: store-crash-helper STORE\n");
        return 2;
    }
    std::unique_ptr<UserStore> store = UserStore::open(args.at(1));
    if (!store)
        return 1;
    // "ready" is printed only once the store is open, so the parent's waitForReadyRead marks the
    // start of writing; flushing keeps the line from sitting in the buffer.
    std::printf("ready\n");
    std::fflush(stdout);
    for (int round = 0;; ++round) {
        PaperRecord paper;
        paper.subject = QStringLiteral("zy_zyys");
        paper.handedIn = QDateTime::currentDateTimeUtc();
        paper.questions = 100;
        // The score changes with each round; right and wrong always add up to the 100 questions.
        paper.right = round % 100;
        paper.wrong = 100 - round % 100;
        paper.score = paper.right;
        paper.fullScore = 100;
        paper.passLine = 60;
        // Five chapter rows and three type rows per paper give the crash test fixed counts to
        // check that a paper was written whole.
        for (int chapter = 1; chapter <= 5; ++chapter)
            paper.chapters.append({QString::number(chapter), QStringLiteral("章%1").arg(chapter),
                                   20, paper.right / 5, 20 - paper.right / 5, 0});
        for (int type = 1; type <= 3; ++type)
            paper.types.append(
                {QString::number(type), QStringLiteral("型%1").arg(type), 33, 0, 0, 33});
        // The paper under way, then its hand-in, which closes it.
        OpenPaper underWay{
            paper.subject, paper.handedIn, 9000, 60, {}, {}, {}, 0, {}, {}, {}, {}, -1};
        // One hundred question ids, with every third left unanswered, so a surviving open paper
        // can be checked for all 100.
        for (int question = 1; question <= 100; ++question) {
            underWay.questionIds.append(QString::number(question));
            underWay.answers.append(question % 3 ? std::optional<QString>(QStringLiteral("A"))
                                                 : std::nullopt);
        }
        // The paper is started and answered before addPaper hands it in, so a kill can land at any
        // of those steps.
        if (!store->startPaper(underWay) ||
            !store->saveAnswers(paper.subject, {{0, QStringLiteral("B")}}))
            return 1;
        const Result<qint64> id = store->addPaper(paper);
        if (!id)
            return 1;
        // The id is printed only after addPaper returns, and flushed at once so a kill cannot lose
        // a committed id still sitting in the buffer.
        std::printf("stored %lld\n", static_cast<long long>(id.value()));
        std::fflush(stdout);
        store->setExamDate(QStringLiteral("zy_zyys"), QDate(2027, 1, 1).addDays(round % 300));
    }
}
