#include "engine/ExamModel.h"

#include "engine/records/AnswerFormat.h"
#include "engine/records/DisplayGroups.h"
#include "engine/records/QuestionType.h"
#include "workspace/AppFolders.h"

#include <QCoreApplication>
#include <QPointer>

// What one background load needs, copied on the main thread when the run starts.
struct ExamModel::LoadRequest {
    int mode = 0;
    QString chapterId;
    StringDictionary chapterSettings;
    StringDictionary typeSettings;
};

ExamModel::ExamModel(ManagerSource manager, QString documentsFolder, QString cachesFolder,
                     QObject* parent)
    : QObject(parent), m_manager(std::move(manager)), m_documentsFolder(std::move(documentsFolder)),
      m_cachesFolder(std::move(cachesFolder))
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
}

ExamModel& ExamModel::shareModel()
{
    static ExamModel* model = [] {
        auto* made = new ExamModel(&DatabaseManager::currentManager, AppFolders::documents(),
                                   AppFolders::caches());
        DatabaseManager::setCurrentPathProvider([] { return shareModel().DBPath(); });
        return made;
    }();
    return *model;
}

void ExamModel::setUserName(const QString& userName)
{
    m_userName = userName;
    m_dbModel = std::make_unique<DBPathModel>(userName, m_documentsFolder);
}

DBPathModel& ExamModel::dbModel()
{
    if (!m_dbModel)
        m_dbModel = std::make_unique<DBPathModel>(m_userName, m_documentsFolder);
    return *m_dbModel;
}

std::optional<BankLocation> ExamModel::location()
{
    const std::optional<QString> folder = dbModel().currentPath();
    if (!folder || folder->isEmpty())
        return std::nullopt;
    return BankLocation(m_cachesFolder, *folder);
}

QString ExamModel::downPath()
{
    const std::optional<BankLocation> bank = location();
    return bank ? bank->downPath() : QString();
}

QString ExamModel::zipPath()
{
    const std::optional<BankLocation> bank = location();
    return bank ? bank->zipPath() : QString();
}

QString ExamModel::DBPath()
{
    const std::optional<BankLocation> bank = location();
    return bank ? bank->DBPath() : QString();
}

QString ExamModel::imgPath()
{
    const std::optional<BankLocation> bank = location();
    return bank ? bank->imgPath() : QString();
}

bool ExamModel::hasDB()
{
    const std::optional<BankLocation> bank = location();
    return bank && bank->hasDB();
}

QList<QuestionPtr> ExamModel::getQuestion(int startPosition)
{
    m_currentIndex = 0;
    DatabaseManager& manager = m_manager();
    manager.closeDataBase();
    manager.openDataBase();

    LoadRequest request;
    request.mode = m_questionModel;
    request.chapterId = m_categortID;
    if (request.mode == MockExam) {
        request.chapterSettings = dbModel().categoryDic().value_or(StringDictionary());
        request.typeSettings = dbModel().typeSetDic().value_or(StringDictionary());
    }

    // A newer run makes every older one void: runs not yet started are
    // dropped, and a list that arrives for an older run is not stored.
    const quint64 run = ++m_run;
    m_loader.clear();

    // The loading thread hands its list to the main thread and waits until it
    // is stored. The hand-over goes through the application object, which
    // outlives any model, and checks that the model is still there; a model
    // going away opens the gate itself.
    QPointer<ExamModel> self(this);
    m_loader.start([self, request, run, managerSource = m_manager, closing = m_closing,
                    gate = m_handOverGate] {
        if (closing->load())
            return;
        QList<QuestionPtr> questions = load(managerSource(), request);
        numberDisplayGroups(questions);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, gate, run, questions = std::move(questions), mode = request.mode]() mutable {
                if (self && self->m_run == run)
                    self->handOver(std::move(questions), mode);
                gate->release();
            },
            Qt::QueuedConnection);
        gate->acquire();
    });

    if (m_questionModel == LearningRecord || m_questionModel == Statistics)
        m_currentIndex = std::max(startPosition, 1) - 1;
    return m_questionArray;
}

QList<QuestionPtr> ExamModel::load(DatabaseManager& manager, const LoadRequest& request)
{
    DAO dao(manager);
    switch (request.mode) {
    case ChapterPractice:
    case LearningRecord:
    case Statistics: return dao.getQWithCategoryId(request.chapterId, request.mode);
    case Favourites: return dao.getCollectQWithCategoryId(request.chapterId);
    case WrongQuestions: return dao.getErrorQuestion(request.chapterId);
    case RandomPractice: return dao.randomQuestion();
    case MockExam: // the mock paper: drawn from the bank's exam settings
        return dao.getTestQ(request.chapterSettings, request.typeSettings);
    case Notes: return dao.getNote(request.chapterId);
    default: return {};
    }
}

void ExamModel::handOver(QList<QuestionPtr> questions, int mode)
{
    m_questionArray = std::move(questions);
    // A stored position past the end of a shorter chapter starts at its last question.
    if ((mode == LearningRecord || mode == Statistics) && m_currentIndex >= m_questionArray.size())
        m_currentIndex = std::max<int>(int(m_questionArray.size()) - 1, 0);
    emit over();
}

QuestionPtr ExamModel::getNextQuestion()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_questionArray.size())
        return nullptr;
    if (m_questionModel != RandomPractice)
        checkQuestion(m_questionArray.at(m_currentIndex));
    ++m_currentIndex;
    QuestionPtr question = m_questionArray.at(m_currentIndex - 1);
    question->questionNum = QString::number(m_currentIndex);
    DAO(m_manager()).getHistoryInfo(question);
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

void ExamModel::checkQuestion(const QuestionPtr& question)
{
    if (!question)
        return;
    const bool right = isAnswerRight(*question);
    DAO dao(m_manager());
    // The marking write stores the record's favourite flag too. Records from
    // the loaders carry none until they are refreshed, and favourite changes
    // are written at once, so the bank's flag is the one to keep.
    dao.getHistoryInfo(question);
    dao.resultUpdateQ(question, right);
    question->isAnswerRight = right;
}

void ExamModel::handPaper()
{
    m_allQNumber = 0;
    m_cdQNumber = 0;
    for (const QuestionPtr& question : std::as_const(m_questionArray)) {
        checkQuestion(question);
        if (questionTypeTraits(question->categoryTypeId).objective) {
            ++m_allQNumber;
            if (!question->isAnswerRight)
                ++m_cdQNumber;
        }
    }
}

QString ExamModel::kaoResult() const
{
    return QStringLiteral("考试结果如下：一共%1道选择题，答错%2道")
        .arg(m_allQNumber)
        .arg(m_cdQNumber);
}

void ExamModel::collect(const QuestionPtr& question)
{
    DAO(m_manager()).collect(question);
}

void ExamModel::saveNote(const QuestionPtr& question)
{
    DAO(m_manager()).note(question);
}

void ExamModel::saveStudyRecord()
{
    if (m_questionModel == ChapterPractice || m_questionModel == LearningRecord)
        dbModel().saveCategory(m_categortID, QString::number(m_currentIndex), m_categortName);
}

QList<GuideSection> ExamModel::getExamGuideList()
{
    return DAO(m_manager()).getGuideArr();
}
