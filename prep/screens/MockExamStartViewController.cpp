#include "prep/screens/MockExamStartViewController.h"

#include "engine/ExamModel.h"
#include "platform/AlertView.h"
#include "platform/NavigationController.h"
#include "platform/TextStyle.h"
#include "platform/core/MainThread.h"
#include "prep/MockPaper.h"
#include "prep/PaperMarking.h"
#include "prep/PrepClock.h"
#include "prep/screens/TimedExamViewController.h"
#include "records/DisplayGroups.h"
#include "shell/Theme.h"

#include <algorithm>

namespace {

QPushButton* stepButton(const QString& title, const QRect& frame, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFocusPolicy(Qt::TabFocus);
    button->setGeometry(frame);
    // At the body size the full-width ＋ is a faint speck of antialiasing.
    TextStyles::apply(button, TextStyle::Title);
    return button;
}

} // namespace

MockExamStartViewController::MockExamStartViewController(std::shared_ptr<Session> session,
                                                         QObject* parent)
    : BaseViewController(parent), m_session(std::move(session))
{
    setTitle(QStringLiteral("全真模考"));
}

void MockExamStartViewController::open(NavigationController* navigation,
                                       const std::shared_ptr<Session>& session)
{
    const QString subject = session->subject();
    const std::shared_ptr<UserStore> store = session->store();
    const std::optional<OpenPaper> underWay = store ? store->openPaper(subject) : std::nullopt;
    QList<QuestionPtr> paper;
    if (underWay)
        paper = DAO(session->databaseManager()).getQuestionBySearchResult(underWay->questionIds);
    // A paper whose questions the bank no longer holds all is dropped with
    // the next start, which replaces it.
    if (!underWay || paper.isEmpty() || paper.size() != underWay->questionIds.size()) {
        navigation->pushViewController(new MockExamStartViewController(session), true);
        return;
    }
    for (qsizetype i = 0; i < paper.size(); ++i) {
        paper[i]->currentAnswer = underWay->answers.value(i);
        paper[i]->isShowAnswer = false;
    }
    numberDisplayGroups(paper);
    PaperMarking::Sitting sitting;
    sitting.subject = subject;
    sitting.unitId = underWay->unitId;
    sitting.unitName = underWay->unitName;
    sitting.timeLimit = underWay->timeLimit;
    sitting.passPercent = underWay->passPercent;
    sitting.flagged = underWay->flagged;
    navigation->pushViewController(
        new TimedExamViewController(session, paper,
                                    ExamTimer(underWay->started, underWay->timeLimit), sitting,
                                    underWay->position),
        true);
}

bool MockExamStartViewController::paperUnderWay(Session& session)
{
    const std::shared_ptr<UserStore> store = session.store();
    const QString subject = session.subject();
    return store && !subject.isEmpty() && store->openPaper(subject).has_value();
}

void MockExamStartViewController::viewDidLoad()
{
    m_subject = m_session->subject();
    m_store = m_session->store();
    if (m_store)
        m_settings = m_store->examRoomSettings(m_subject);
    QWidget* page = scrollView()->contentView();
    m_summary = TextStyles::label(page, QRect(10, 20, 300, 50), TextStyle::Body, TextWeight::Bold);
    m_summary->setObjectName(QStringLiteral("paperSummary"));
    m_summary->setWordWrap(true);
    m_source = TextStyles::label(page, QRect(15, 72, 290, 40), TextStyle::Subhead);
    m_source->setWordWrap(true);

    TextStyles::label(page, QRect(15, 130, 100, 36), TextStyle::Row)
        ->setText(QStringLiteral("考试时长"));
    m_fewerMinutes = stepButton(QStringLiteral("－"), QRect(150, 130, 40, 36), page);
    m_minutes = TextStyles::label(page, QRect(195, 130, 70, 36), TextStyle::Row);
    m_minutes->setAlignment(Qt::AlignCenter);
    m_moreMinutes = stepButton(QStringLiteral("＋"), QRect(265, 130, 40, 36), page);
    TextStyles::label(page, QRect(15, 180, 100, 36), TextStyle::Row)
        ->setText(QStringLiteral("及格线"));
    m_lowerPass = stepButton(QStringLiteral("－"), QRect(150, 180, 40, 36), page);
    m_passPercent = TextStyles::label(page, QRect(195, 180, 70, 36), TextStyle::Row);
    m_passPercent->setAlignment(Qt::AlignCenter);
    m_higherPass = stepButton(QStringLiteral("＋"), QRect(265, 180, 40, 36), page);
    connect(m_fewerMinutes, &QPushButton::clicked, this,
            [this] { changeSettings(m_settings.minutes - kMinuteStep, m_settings.passPercent); });
    connect(m_moreMinutes, &QPushButton::clicked, this,
            [this] { changeSettings(m_settings.minutes + kMinuteStep, m_settings.passPercent); });
    connect(m_lowerPass, &QPushButton::clicked, this,
            [this] { changeSettings(m_settings.minutes, m_settings.passPercent - kPercentStep); });
    connect(m_higherPass, &QPushButton::clicked, this,
            [this] { changeSettings(m_settings.minutes, m_settings.passPercent + kPercentStep); });

    m_start = new QPushButton(QStringLiteral("开始考试"), page);

    m_start->setFocusPolicy(Qt::TabFocus);
    m_start->setObjectName(QStringLiteral("startExamButton"));
    m_start->setGeometry(15, 250, 290, 48);
    TextStyles::apply(m_start, TextStyle::Headline);
    connect(m_start, &QPushButton::clicked, this, &MockExamStartViewController::start);
    m_start->setEnabled(false);
    m_summary->setText(QStringLiteral("正在组卷…"));
    drawPaper();
}

void MockExamStartViewController::viewWillAppear()
{
    BaseViewController::viewWillAppear();
    const Palette& colours = Theme::current();
    Theme::paintScreen(this, colours);
    Theme::setTextColour(m_source, colours.secondaryText);
    m_start->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; }"
                       "QPushButton:disabled { background: %3; }")
            .arg(Theme::css(colours.action), Theme::css(colours.buttonTitle),
                 Theme::css(colours.actionDisabled)));
}

void MockExamStartViewController::viewWillDisappear()
{
    BaseViewController::viewWillDisappear();
    Theme::restoreBar(this);
}

namespace {

struct DrawnPaper {
    QList<QuestionPtr> paper;
    bool fromSaved = false; // made by the user's exam settings, not the default
    bool noChapterChosen = false;
};

} // namespace

// The draw reads the bank at random and may take a while on a large bank:
// it runs on a thread of its own, under the busy overlay.
void MockExamStartViewController::drawPaper()
{
    showProgress();
    const MockPaper::SavedSettings saved = MockPaper::savedSettings(m_session->dbModel());
    // The worker draws from the bank that the home screen opened before this
    // screen came up; the session goes back to the main thread with the paper.
    runThenOnMainThread(
        this,
        [saved, manager = &m_session->databaseManager()] {
            DAO dao(*manager);
            const MockPaper::Settings settings = MockPaper::settingsFor(saved, dao);
            return DrawnPaper{MockPaper::draw(dao, settings), settings.saved,
                              settings.noChapterChosen};
        },
        [this, session = m_session](DrawnPaper drawn) {
            m_paper = std::move(drawn.paper);
            m_source->setText(
                drawn.fromSaved ? QStringLiteral("试卷按你的考试设置组成")
                : drawn.noChapterChosen
                    ? QStringLiteral("你的考试设置没有选择章节，本卷按默认试卷组成：全部章节，"
                                     "各题型按题库比例")
                    : QStringLiteral("默认试卷：全部章节，各题型按题库比例"));
            hideProgress();
            showSummary();
        });
}

void MockExamStartViewController::changeSettings(int minutes, int passPercent)
{
    m_settings.minutes =
        std::clamp(minutes, ExamRoomSettings::kLeastMinutes, ExamRoomSettings::kMostMinutes);
    m_settings.passPercent = std::clamp(passPercent, ExamRoomSettings::kLeastPassPercent,
                                        ExamRoomSettings::kMostPassPercent);
    if (m_store) {
        if (const Result<> saved = m_store->setExamRoomSettings(m_subject, m_settings); !saved)
            AlertView::showNotice(saved.message(), view()->window());
    }
    showSummary();
}

void MockExamStartViewController::showSummary()
{
    const int questions = int(m_paper.size());
    m_summary->setText(
        questions > 0
            ? PaperMarking::summary(questions, m_settings.minutes, questions,
                                    PaperMarking::passLine(questions, m_settings.passPercent))
            : QStringLiteral("题库中没有可以组卷的客观题"));
    m_minutes->setText(QStringLiteral("%1分钟").arg(m_settings.minutes));
    m_passPercent->setText(QStringLiteral("%1%").arg(m_settings.passPercent));
    m_start->setEnabled(questions > 0);
}

void MockExamStartViewController::start()
{
    NavigationController* navigation = navigationController();
    if (!navigation || m_paper.isEmpty())
        return;
    PaperMarking::Sitting sitting;
    sitting.subject = m_subject;
    sitting.timeLimit = m_settings.minutes * 60;
    sitting.passPercent = m_settings.passPercent;
    const QDateTime started = PrepClock::now();
    Result<> kept = Failure{QStringLiteral("学习记录无法打开：离开考场后将无法继续这份试卷")};
    if (m_store) {
        OpenPaper underWay;
        underWay.subject = m_subject;
        underWay.started = started;
        underWay.timeLimit = sitting.timeLimit;
        underWay.passPercent = sitting.passPercent;
        for (const QuestionPtr& question : std::as_const(m_paper)) {
            underWay.questionIds.append(question->medicalId);
            underWay.answers.append(std::nullopt);
        }
        kept = m_store->startPaper(underWay);
    }
    auto* exam = new TimedExamViewController(m_session, m_paper,
                                             ExamTimer(started, sitting.timeLimit), sitting);
    QWidget* window = view()->window();
    // The start screen gives way to the paper: leaving the paper returns to the 备考 page.
    navigation->popViewController();
    navigation->pushViewController(exam, true);
    // The paper can still be sat and handed in; only resuming it later is lost.
    if (!kept)
        AlertView::showNotice(kept.message(), window);
}
