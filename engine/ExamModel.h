#pragma once

#include "bank/DAO.h"
#include "engine/HandInWriter.h"
#include "platform/core/Result.h"
#include "records/PracticeMode.h"
#include "records/Question.h"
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

// An answer the candidate confirmed, as the engine marked it.
struct ConfirmedAnswer {
    // Where it was given: practice, a mock paper, a review of mistakes.
    enum class Origin { Practice, MockPaper, Review };

    QString questionId;
    std::optional<QString> answer;
    std::optional<bool> right; // nothing for a type that is never marked
    Origin origin = Origin::Practice;
};

// The practice engine: one run, loaded on a background thread, handed out
// question by question, marked into the bank. Each practice screen owns one;
// the signed-in user's settings file and bank manager are lent to it by the
// session it was made for, and outlive it. Everything but the background
// load and the storing of a handed-in paper runs on the main thread.
//
// Each load has an id. Starting a load, or handing over a ready-made list,
// makes every earlier one void: its list is never stored.
class ExamModel : public QObject {
    Q_OBJECT

public:
    ExamModel(DatabaseManager& manager, DBPathModel& settings, QObject* parent = nullptr);
    ~ExamModel() override;

    const QList<QuestionPtr>& questionArray() const { return m_questionArray; }
    // A list set directly is a run of its own: it supersedes any run still loading.
    void setQuestionArray(const QList<QuestionPtr>& questions);
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index) { m_currentIndex = index; }
    PracticeMode questionModel() const { return m_questionModel; }
    // A review of mistakes: its confirmed answers say so.
    void setReviewRun(bool review) { m_reviewRun = review; }
    void setQuestionModel(PracticeMode mode) { m_questionModel = mode; }
    // Where the next runs take their questions from instead of the mode's own
    // loader (the error book narrowed by source, say); called on the loading
    // thread, so it must hold copies of what it reads. Nothing: the mode's loader.
    using ListSource = std::function<QList<QuestionPtr>(DatabaseManager&)>;
    void setListSource(ListSource source) { m_listSource = std::move(source); }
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
    // A ready-made list (search results, an answer card) as the run, in the
    // favourites mode, the question at row (0-based) handed out first.
    void startReadyMadeRun(const QList<QuestionPtr>& questions, int row);

    // The load held or being loaded now.
    quint64 runId() const { return m_run; }
    // True from getQuestion() until its list is stored.
    bool isLoading() const { return m_loading; }

    // The next question, marked on the way out (except in random practice)
    // and refreshed from the bank; nothing at the end of the list.
    QuestionPtr getNextQuestion();
    // The previous question; nothing at the first.
    QuestionPtr getPreQuestion();
    QuestionPtr currentQuestion() const;

    // Marks a confirmed answer and stores the verdict; a written answer is
    // marked only once its candidate has judged it.
    Result<> checkQuestion(const QuestionPtr& question);
    // The candidate's own verdict on a written answer, taken once: stored
    // and reported like a marked choice.
    Result<> judgeQuestion(const QuestionPtr& question, bool right);
    // Marks the whole paper and counts its objective questions and wrong
    // answers; every verdict is stored in one transaction.
    Result<> handPaper();
    // The same, with the verdicts stored by the hand-in writer; done runs on
    // the main thread afterwards, unless context has gone by then.
    void handPaper(QObject* context, HandInWriter::Done done);
    QString kaoResult() const;
    // How questions left unanswered are marked in the bank, as the user chose.
    DAO::Unanswered unansweredPolicy();
    static DAO::Unanswered unansweredPolicy(DBPathModel& settings);

    // The question's favourite flag as its isCollect now holds it.
    Result<> collect(const QuestionPtr& question);
    Result<> saveNote(const QuestionPtr& question);
    // Remembers the position in the chapter (chapter practice and learning record).
    void saveStudyRecord();
    QList<GuideSection> getExamGuideList();

signals:
    // A run's list is ready in questionArray.
    void over();
    // Answers confirmed on the practice screen, or handed in with a mock paper
    // and not confirmed before; never a question merely shown. Main thread.
    void answersConfirmed(const QList<ConfirmedAnswer>& answers);
    // The verdict of a question shown, stored as the page turned, was not
    // saved; the message says so in words. Main thread.
    void verdictNotStored(const QString& message);

private:
    struct LoadRequest;
    // Runs on the loading thread: touches nothing of the model.
    static QList<QuestionPtr> load(DatabaseManager& manager, const LoadRequest& request);
    void handOver(QList<QuestionPtr> questions, PracticeMode mode);
    // Marks the list in memory and counts the paper; the verdicts to store.
    QList<DAO::Verdict> markPaper();
    // Tells listeners of the paper's answered questions not confirmed one by one.
    void reportHandedIn();
    ConfirmedAnswer::Origin answerOrigin() const;

    DatabaseManager* m_manager;
    DBPathModel& m_dbModel;

    QList<QuestionPtr> m_questionArray;
    int m_currentIndex = 0;
    PracticeMode m_questionModel = PracticeMode::None;
    QString m_categortID;
    QString m_categortName;
    int m_allQNumber = 0;
    int m_cdQNumber = 0;

    QThreadPool m_loader;
    HandInWriter m_handInWriter;
    quint64 m_run = 0; // the newest run; only its list is stored
    bool m_loading = false;
    std::shared_ptr<std::atomic<bool>> m_closing = std::make_shared<std::atomic<bool>>(false);
    // Released once per stored list, so a loader waits until its list is in place.
    std::shared_ptr<QSemaphore> m_handOverGate = std::make_shared<QSemaphore>();
    bool m_reviewRun = false;
    ListSource m_listSource;
};
