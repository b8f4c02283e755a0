#include "engine/ExamModel.h"

#include "platform/core/MainThread.h"
#include "records/AnswerFormat.h"
#include "records/DisplayGroups.h"
#include "records/QuestionType.h"

namespace {

// The log keeps verdicts only of the types that have one: essays of types
// without a view of their own are counted right but never judged.
ConfirmedAnswer confirmedAnswer(const Question& question, ConfirmedAnswer::Origin origin)
{
    return {question.medicalId, question.currentAnswer,
            markingKind(question.categoryTypeId) != MarkingKind::Unmarked
                ? std::optional<bool>(question.isAnswerRight)
                : std::nullopt,
            origin};
}

// A written answer waiting for its candidate's verdict is not marked yet.
bool awaitsVerdict(const Question& question)
{
    return !verdictOf(question).has_value();
}

} // namespace

// What one background load needs, copied on the main thread when the run starts.
struct ExamModel::LoadRequest {
    PracticeMode mode = PracticeMode::None;
    QString chapterId;
    StringDictionary chapterSettings;
    StringDictionary typeSettings;
    ListSource listSource;
};

ExamModel::ExamModel(DatabaseManager& manager, DBPathModel& settings, QObject* parent)
    : QObject(parent), m_manager(&manager), m_dbModel(settings), m_handInWriter(manager)
{
    // One loading thread, kept for the model's life: a fresh thread per run
    // pays again for the per-thread set-up of the crypto library.
    m_loader.setMaxThreadCount(1);
    m_loader.setExpiryTimeout(-1);
}

ExamModel::~ExamModel()
{
    // A loader waiting for its hand-over is let go; queued runs do nothing.
    m_closing->store(true);
    m_loader.clear();
    m_handOverGate->release();
    m_loader.waitForDone();
    m_handInWriter.waitForDone();
}

DAO::Unanswered ExamModel::unansweredPolicy()
{
    return unansweredPolicy(m_dbModel);
}

DAO::Unanswered ExamModel::unansweredPolicy(DBPathModel& settings)
{
    return settings.answeredOnly() ? DAO::Unanswered::Leave : DAO::Unanswered::Mark;
}

QList<QuestionPtr> ExamModel::getQuestion(int startPosition)
{
    m_currentIndex = 0;
    // A paper still being stored finishes on the connection it began on.
    m_handInWriter.waitForDone();
    m_manager->closeDataBase();
    m_manager->openDataBase();

    LoadRequest request;
    request.mode = m_questionModel;
    request.chapterId = m_categortID;
    request.listSource = m_listSource;
    if (request.mode == PracticeMode::MockExam) {
        request.chapterSettings = m_dbModel.categoryDic().value_or(StringDictionary());
        request.typeSettings = m_dbModel.typeSetDic().value_or(StringDictionary());
    }

    // A newer run makes every older one void: runs not yet started are
    // dropped, and a list that arrives for an older run is not stored.
    const quint64 run = ++m_run;
    m_loading = true;
    m_loader.clear();

    // The loading thread hands its list to the main thread and waits until it
    // is stored; a model going away opens the gate itself. Only the hand-over,
    // on the main thread and while the model exists, uses the model.
    m_loader.start([toModel = MainThreadReceiver(this), request, run, manager = m_manager,
                    closing = m_closing, gate = m_handOverGate, this] {
        if (closing->load())
            return;
        QList<QuestionPtr> questions = load(*manager, request);
        numberDisplayGroups(questions);
        toModel.post(
            [this, gate, run, questions = std::move(questions), mode = request.mode]() mutable {
                if (m_run == run)
                    handOver(std::move(questions), mode);
                gate->release();
            });
        gate->acquire();
    });

    if (m_questionModel == PracticeMode::LearningRecord ||
        m_questionModel == PracticeMode::Statistics)
        m_currentIndex = std::max(startPosition, 1) - 1;
    return m_questionArray;
}

void ExamModel::setQuestionArray(const QList<QuestionPtr>& questions)
{
    ++m_run; // a run still loading is void from now on
    m_loading = false;
    m_questionArray = questions;
}

void ExamModel::startReadyMadeRun(const QList<QuestionPtr>& questions, int row)
{
    setQuestionArray(questions);
    m_questionModel = PracticeMode::Favourites;
    m_currentIndex = row;
}

QList<QuestionPtr> ExamModel::load(DatabaseManager& manager, const LoadRequest& request)
{
    if (request.listSource)
        return request.listSource(manager);
    DAO dao(manager);
    switch (request.mode) {
    case PracticeMode::ChapterPractice:
    case PracticeMode::LearningRecord:
    case PracticeMode::Statistics: return dao.getQWithCategoryId(request.chapterId, request.mode);
    case PracticeMode::Favourites: return dao.getCollectQWithCategoryId(request.chapterId);
    case PracticeMode::WrongQuestions: return dao.getErrorQuestion(request.chapterId);
    case PracticeMode::RandomPractice: return dao.randomQuestion();
    case PracticeMode::MockExam: // the mock paper: drawn from the bank's exam settings
        return dao.getTestQ(request.chapterSettings, request.typeSettings);
    case PracticeMode::Notes: return dao.getNote(request.chapterId);
    case PracticeMode::None: break;
    }
    return {};
}

void ExamModel::handOver(QList<QuestionPtr> questions, PracticeMode mode)
{
    m_loading = false;
    m_questionArray = std::move(questions);
    // A stored position past the end of a shorter chapter starts at its last question.
    if ((mode == PracticeMode::LearningRecord || mode == PracticeMode::Statistics) &&
        m_currentIndex >= m_questionArray.size())
        m_currentIndex = std::max<int>(int(m_questionArray.size()) - 1, 0);
    emit over();
}

QuestionPtr ExamModel::getNextQuestion()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_questionArray.size())
        return nullptr;
    // The question about to be shown is marked (except in random practice)
    // and refreshed from the bank in one unit of work.
    QuestionPtr question = m_questionArray.at(m_currentIndex);
    DAO dao(*m_manager);
    if (m_questionModel != PracticeMode::RandomPractice && !awaitsVerdict(*question)) {
        const bool right = isAnswerRight(*question);
        // The write finishes on the bank's writer thread; its failure comes back here.
        const Result<> queued =
            dao.markAndRefresh(question, right, unansweredPolicy(),
                               [this, toModel = MainThreadReceiver(this)](const Result<>& stored) {
                                   if (!stored)
                                       toModel.post([this, message = stored.message()] {
                                           emit verdictNotStored(message);
                                       });
                               });
        if (!queued)
            emit verdictNotStored(queued.message());
        question->isAnswerRight = right;
    } else {
        dao.getHistoryInfo(question);
    }
    ++m_currentIndex;
    question->questionNum = QString::number(m_currentIndex);
    return question;
}

QuestionPtr ExamModel::getPreQuestion()
{
    if (m_currentIndex < 2 || m_currentIndex > m_questionArray.size())
        return nullptr;
    --m_currentIndex;
    return m_questionArray.at(m_currentIndex - 1);
}

QuestionPtr ExamModel::currentQuestion() const
{
    if (m_currentIndex < 1 || m_currentIndex > m_questionArray.size())
        return nullptr;
    return m_questionArray.at(m_currentIndex - 1);
}

Result<> ExamModel::checkQuestion(const QuestionPtr& question)
{
    if (!question || awaitsVerdict(*question))
        return {};
    // Favourite changes are written at once, so the bank's flag is kept as it is.
    const bool right = isAnswerRight(*question);
    Result<> stored = DAO(*m_manager)
                          .storeVerdicts({{question->medicalId, question->currentAnswer, right}},
                                         unansweredPolicy());
    question->isAnswerRight = right;
    emit answersConfirmed({confirmedAnswer(*question, answerOrigin())});
    return stored;
}

Result<> ExamModel::judgeQuestion(const QuestionPtr& question, bool right)
{
    if (!question || markingKind(question->categoryTypeId) != MarkingKind::OwnVerdict ||
        question->ownVerdict)
        return {};
    question->ownVerdict = right;
    return checkQuestion(question);
}

QList<DAO::Verdict> ExamModel::markPaper()
{
    m_allQNumber = 0;
    m_cdQNumber = 0;
    QList<DAO::Verdict> verdicts;
    verdicts.reserve(m_questionArray.size());
    for (const QuestionPtr& question : std::as_const(m_questionArray)) {
        question->isAnswerRight = isAnswerRight(*question);
        if (awaitsVerdict(*question))
            continue;
        verdicts.append({question->medicalId, question->currentAnswer, question->isAnswerRight});
        if (questionTypeTraits(question->categoryTypeId).objective) {
            ++m_allQNumber;
            if (!question->isAnswerRight)
                ++m_cdQNumber;
        }
    }
    return verdicts;
}

ConfirmedAnswer::Origin ExamModel::answerOrigin() const
{
    if (m_reviewRun)
        return ConfirmedAnswer::Origin::Review;
    return m_questionModel == PracticeMode::MockExam ? ConfirmedAnswer::Origin::MockPaper
                                                     : ConfirmedAnswer::Origin::Practice;
}

void ExamModel::reportHandedIn()
{
    QList<ConfirmedAnswer> answers;
    for (const QuestionPtr& question : std::as_const(m_questionArray)) {
        // A question confirmed on the screen was reported then.
        if (!question->isShowAnswer && question->currentAnswer &&
            !question->currentAnswer->isEmpty() && !awaitsVerdict(*question))
            answers.append(confirmedAnswer(*question, answerOrigin()));
    }
    if (!answers.isEmpty())
        emit answersConfirmed(answers);
}

Result<> ExamModel::handPaper()
{
    const QList<DAO::Verdict> verdicts = markPaper();
    reportHandedIn();
    if (verdicts.isEmpty())
        return {};
    return DAO(*m_manager).storeVerdicts(verdicts, unansweredPolicy());
}

void ExamModel::handPaper(QObject* context, HandInWriter::Done done)
{
    QList<DAO::Verdict> verdicts = markPaper();
    reportHandedIn();
    m_handInWriter.store(std::move(verdicts), unansweredPolicy(), {}, context, std::move(done));
}

QString ExamModel::kaoResult() const
{
    return QStringLiteral("考试结果如下：一共%1道选择题，答错%2道")
        .arg(m_allQNumber)
        .arg(m_cdQNumber);
}

Result<> ExamModel::collect(const QuestionPtr& question)
{
    return DAO(*m_manager).collect(question);
}

Result<> ExamModel::saveNote(const QuestionPtr& question)
{
    return DAO(*m_manager).note(question);
}

void ExamModel::saveStudyRecord()
{
    if (m_questionModel == PracticeMode::ChapterPractice ||
        m_questionModel == PracticeMode::LearningRecord)
        m_dbModel.saveCategory(m_categortID, QString::number(m_currentIndex), m_categortName);
}

QList<GuideSection> ExamModel::getExamGuideList()
{
    return DAO(*m_manager).getGuideArr();
}
