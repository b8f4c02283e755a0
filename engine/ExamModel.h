#pragma once

#include "bank/DAO.h"
#include "engine/records/Question.h"
#include "workspace/BankLocation.h"
#include "workspace/DBPathModel.h"

#include <QList>
#include <QObject>
#include <QSemaphore>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Practice modes, as the home screen's functions choose them.
enum PracticeMode : int {
    ChapterPractice = 1,
    Favourites = 2,
    WrongQuestions = 3,
    LearningRecord = 4,
    RandomPractice = 5,
    MockExam = 6,
    Statistics = 7,
    Notes = 8,
};

// The practice engine: one run at a time, loaded on a background thread,
// handed out question by question, marked into the bank. Also the owner of
// the signed-in user's settings file and of the current bank's paths.
// Everything but the background load runs on the main thread.
class ExamModel : public QObject {
    Q_OBJECT

public:
    using ManagerSource = std::function<DatabaseManager&()>;

    ExamModel(ManagerSource manager, QString documentsFolder, QString cachesFolder,
              QObject* parent = nullptr);
    ~ExamModel() override;

    // The process-wide model on the application's folders and bank manager.
    // Making it registers its DBPath as the bank manager's current path.
    static ExamModel& shareModel();

    void setUserName(const QString& userName);
    QString userName() const { return m_userName; }
    DBPathModel& dbModel();

    // Paths of the current bank; empty while no bank folder is current.
    QString downPath();
    QString zipPath();
    QString DBPath();
    QString imgPath();
    bool hasDB();
    QString cachesFolder() const { return m_cachesFolder; }

    const QList<QuestionPtr>& questionArray() const { return m_questionArray; }
    void setQuestionArray(const QList<QuestionPtr>& questions) { m_questionArray = questions; }
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index) { m_currentIndex = index; }
    int questionModel() const { return m_questionModel; }
    void setQuestionModel(int mode) { m_questionModel = mode; }
    QString categortID() const { return m_categortID; }
    void setCategortID(const QString& chapterId) { m_categortID = chapterId; }
    QString categortName() const { return m_categortName; }
    void setCategortName(const QString& name) { m_categortName = name; }
    int allQNumber() const { return m_allQNumber; }
    int cdQNumber() const { return m_cdQNumber; }

    // Starts a run in the current mode: reopens the bank and loads in the
    // background; over() follows once the new list is in questionArray. A run
    // started before this one has finished never reaches questionArray, so
    // over() fires once, for the newest run. Modes 4 and 7 start at
    // startPosition (1-based). Returns the list held now.
    QList<QuestionPtr> getQuestion(int startPosition);

    // The next question, marked on the way out (except in random practice)
    // and refreshed from the bank; nothing at the end of the list.
    QuestionPtr getNextQuestion();
    // The previous question; nothing at the first.
    QuestionPtr getPreQuestion();
    QuestionPtr currentQuestion() const;

    void checkQuestion(const QuestionPtr& question);
    // Marks the whole paper and counts its objective questions and wrong answers.
    void handPaper();
    QString kaoResult() const;

    void collect(const QuestionPtr& question);
    void saveNote(const QuestionPtr& question);
    // Remembers the position in the chapter (chapter practice and learning record).
    void saveStudyRecord();
    QList<GuideSection> getExamGuideList();

signals:
    // A run's list is ready in questionArray.
    void over();

private:
    struct LoadRequest;
    // Runs on the loading thread: touches nothing of the model.
    static QList<QuestionPtr> load(DatabaseManager& manager, const LoadRequest& request);
    void handOver(QList<QuestionPtr> questions, int mode);
    std::optional<BankLocation> location();

    ManagerSource m_manager;
    QString m_documentsFolder;
    QString m_cachesFolder;
    std::unique_ptr<DBPathModel> m_dbModel;

    QList<QuestionPtr> m_questionArray;
    int m_currentIndex = 0;
    int m_questionModel = 0;
    QString m_categortID;
    QString m_categortName;
    int m_allQNumber = 0;
    int m_cdQNumber = 0;
    QString m_userName;

    QThreadPool m_loader;
    quint64 m_run = 0; // the newest run; only its list is stored
    std::shared_ptr<std::atomic<bool>> m_closing = std::make_shared<std::atomic<bool>>(false);
    // Released once per stored list, so a loader waits until its list is in place.
    std::shared_ptr<QSemaphore> m_handOverGate = std::make_shared<QSemaphore>();
};
