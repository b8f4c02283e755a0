/*
 * Shows a finished paper's report: score, verdict, counts and time, then a table per question type
 * and per chapter, all from the PaperRecord. When no questions are passed in, readQuestions
 * rebuilds them from the record's answers; the four buttons appear only when that gives a paper.
 * openQuestions and redoMistakes pass subsets of that paper to PracticeLauncher: the first marks
 * the report's own questions to show their answers, the second works on copies with the answers
 * cleared.
 */
#include "prep/screens/PaperReportViewController.h"

#include "bank/DAO.h"
#include "platform/TextStyle.h"
#include "prep/PaperMarking.h"
#include "presentation/PracticeLauncher.h"
#include "records/AnswerFormat.h"
#include "records/DisplayGroups.h"
#include "shell/Theme.h"

namespace {

// Seconds are not padded: 125 gives 2分5秒.
QString duration(int seconds)
{
    return QStringLiteral("%1分%2秒").arg(seconds / 60).arg(seconds % 60);
}

} // namespace

PaperReportViewController::PaperReportViewController(std::shared_ptr<Session> session,
                                                     PaperRecord record, QList<QuestionPtr> paper,
                                                     QObject* parent)
    : BaseViewController(parent), m_session(std::move(session)), m_record(std::move(record)),
      m_paper(std::move(paper))
{
    // A fixed paper's report is titled with the paper's name.
    setTitle(m_record.paperName.isEmpty() ? QStringLiteral("考试报告") : m_record.paperName);
}

void PaperReportViewController::viewDidLoad()
{
    QWidget* page = scrollView()->contentView();
    m_score = TextStyles::label(page, QRect(15, 15, 290, 44), TextStyle::Score, TextWeight::Bold);
    m_score->setObjectName(QStringLiteral("scoreLabel"));
    m_score->setText(QStringLiteral("%1分 / %2分").arg(m_record.score).arg(m_record.fullScore));
    m_verdict =
        TextStyles::label(page, QRect(15, 60, 290, 24), TextStyle::Callout, TextWeight::Bold);
    m_verdict->setText(
        QStringLiteral("%1（及格线%2分）")
            .arg(m_record.passed() ? QStringLiteral("及格") : QStringLiteral("未及格"))
            .arg(m_record.passLine));
    m_counts = TextStyles::label(page, QRect(15, 88, 290, 22), TextStyle::Body);
    m_counts->setText(QStringLiteral("答对%1题 · 答错%2题 · 未答%3题 · 用时%4")
                          .arg(m_record.right)
                          .arg(m_record.wrong)
                          .arg(m_record.unanswered)
                          .arg(duration(m_record.timeUsed)));
    // The buttons and tables start below the three labels, which end at 110.
    qreal top = 120;
    // An empty paper means none was passed in; the questions are read back from the bank.
    if (m_paper.isEmpty())
        readQuestions();
    if (!m_paper.isEmpty()) {
        const auto button = [page](const QString& title, int x, qreal y) {
            auto* made = new QPushButton(title, page);
            made->setFocusPolicy(Qt::TabFocus);
            made->setGeometry(x, int(y), 140, 40);
            return made;
        };
        m_wrong = button(QStringLiteral("查看错题"), 15, top);
        // 查看错题 also covers unanswered questions, which are never marked right, so either count
        // enables it.
        m_wrong->setEnabled(m_record.wrong + m_record.unanswered > 0);
        m_all = button(QStringLiteral("查看全部"), 165, top);
        m_unanswered = button(QStringLiteral("未作答"), 15, top + 48);
        m_unanswered->setEnabled(m_record.unanswered > 0);
        m_redo = button(QStringLiteral("重做错题"), 165, top + 48);
        m_redo->setEnabled(m_record.wrong + m_record.unanswered > 0);
        connect(m_wrong, &QPushButton::clicked, this, [this] { openQuestions(Shown::NotRight); });
        connect(m_all, &QPushButton::clicked, this, [this] { openQuestions(Shown::All); });
        connect(m_unanswered, &QPushButton::clicked, this,
                [this] { openQuestions(Shown::Unanswered); });
        connect(m_redo, &QPushButton::clicked, this, &PaperReportViewController::redoMistakes);
        // Two rows of 40 high, 48 apart, plus a gap: the tables start 103 lower.
        top += 103;
    }
    top = addTable(QStringLiteral("按题型"), m_record.types, top);
    top = addTable(QStringLiteral("按章节"), m_record.chapters, top + 10);
    scrollView()->setContentSize(QSize(320, int(top) + 20));
}

void PaperReportViewController::viewWillAppear()
{
    BaseViewController::viewWillAppear();
    const Palette& colours = Theme::current();
    Theme::paintScreen(this, colours);
    // The verdict colour follows pass or fail and is set again on each appearance, with the theme.
    Theme::setTextColour(m_verdict, m_record.passed() ? colours.passedText : colours.alertText);
}

void PaperReportViewController::viewWillDisappear()
{
    BaseViewController::viewWillDisappear();
    Theme::restoreBar(this);
}

qreal PaperReportViewController::addTable(const QString& title, const QList<PaperPart>& parts,
                                          qreal top)
{
    QWidget* page = scrollView()->contentView();
    TextStyles::label(page, QRectF(15, top, 290, 26).toRect(), TextStyle::Row, TextWeight::Bold)
        ->setText(title);
    top += 28;
    for (const PaperPart& part : parts) {
        QLabel* line = TextStyles::label(page, QRectF(15, top, 290, 24).toRect(), TextStyle::Body);
        line->setText(QStringLiteral("%1　%2/%3")
                          .arg(part.name.isEmpty() ? QStringLiteral("未知") : part.name)
                          .arg(part.right)
                          .arg(part.questions));
        // Lines of both tables are kept in order, for tableLines().
        m_tableLines.append(line);
        top += 24;
    }
    return top;
}

QStringList PaperReportViewController::tableLines() const
{
    QStringList lines;
    for (const QPointer<QLabel>& line : m_tableLines)
        lines.append(line ? line->text() : QString());
    return lines;
}

void PaperReportViewController::readQuestions()
{
    // A record without answers has no questions to read, and the report shows no buttons.
    if (m_record.answers.isEmpty())
        return;
    QStringList ids;
    for (const PaperAnswer& given : std::as_const(m_record.answers))
        ids.append(given.questionId);
    // The questions are matched to the answers by position, so their order must follow the ids.
    QList<QuestionPtr> found = DAO(m_session->databaseManager()).getQuestionBySearchResult(ids);
    // The paper as it was sat, or nothing: a bank that lost a question cannot show it.
    if (found.size() != ids.size())
        return;
    for (qsizetype i = 0; i < found.size(); ++i) {
        Question& question = *found[i];
        question.currentAnswer = m_record.answers.at(i).answer;
        // An unanswered question is never counted right.
        question.isAnswerRight = PaperMarking::answered(question) && isAnswerRight(question);
        // Numbered from 1 in the order sat.
        question.smallIndex = int(i) + 1;
    }
    m_paper = found;
}

// The questions open as a ready-made list, each showing its verdict and explanation.
void PaperReportViewController::openQuestions(Shown shown)
{
    QList<QuestionPtr> chosen;
    for (const QuestionPtr& question : std::as_const(m_paper)) {
        if ((shown == Shown::NotRight && question->isAnswerRight) ||
            (shown == Shown::Unanswered && PaperMarking::answered(*question)))
            continue;
        // These are the report's own questions, so the flag stays set on them after the list is
        // closed.
        question->isShowAnswer = true;
        // Shown as 未作答, not as a wrong answer.
        if (!PaperMarking::answered(*question))
            question->currentAnswer = QStringLiteral("");
        chosen.append(question);
    }
    const QString title = shown == Shown::All        ? QStringLiteral("全部试题")
                          : shown == Shown::NotRight ? QStringLiteral("错题")
                                                     : QStringLiteral("未作答");
    // An empty selection opens nothing.
    if (!chosen.isEmpty())
        PracticeLauncher::openList(navigationController(), m_session, chosen, 0, title);
}

// The questions not answered right, asked again as practice: no answer given, no verdict shown.
void PaperReportViewController::redoMistakes()
{
    QList<QuestionPtr> again;
    for (const QuestionPtr& question : std::as_const(m_paper)) {
        // Unanswered questions are not marked right, so they are asked again too.
        if (question->isAnswerRight)
            continue;
        // Copies, so the report's questions keep their answers and verdicts for its other views.
        auto fresh = std::make_shared<Question>(*question);
        fresh->currentAnswer.reset();
        fresh->isShowAnswer = false;
        fresh->isAnswerRight = false;
        again.append(fresh);
    }
    numberDisplayGroups(again);
    if (!again.isEmpty())
        PracticeLauncher::openList(navigationController(), m_session, again, 0,
                                   QStringLiteral("重做错题"));
}
