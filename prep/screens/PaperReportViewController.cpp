#include "prep/screens/PaperReportViewController.h"

#include "platform/TextStyle.h"
#include "presentation/PracticeLauncher.h"
#include "shell/Theme.h"

namespace {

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
    setTitle(QStringLiteral("考试报告"));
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
    qreal top = 120;
    if (!m_paper.isEmpty()) {
        m_wrong = new QPushButton(QStringLiteral("查看错题"), page);
        m_wrong->setFocusPolicy(Qt::TabFocus);
        m_wrong->setGeometry(15, int(top), 140, 40);
        m_wrong->setEnabled(m_record.wrong + m_record.unanswered > 0);
        m_all = new QPushButton(QStringLiteral("查看全部"), page);
        m_all->setFocusPolicy(Qt::TabFocus);
        m_all->setGeometry(165, int(top), 140, 40);
        connect(m_wrong, &QPushButton::clicked, this, [this] { openQuestions(true); });
        connect(m_all, &QPushButton::clicked, this, [this] { openQuestions(false); });
        top += 55;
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

// The questions open as a ready-made list, each showing its verdict and explanation.
void PaperReportViewController::openQuestions(bool wrongOnly)
{
    QList<QuestionPtr> chosen;
    for (const QuestionPtr& question : std::as_const(m_paper)) {
        if (wrongOnly && question->isAnswerRight)
            continue;
        question->isShowAnswer = true;
        chosen.append(question);
    }
    if (!chosen.isEmpty())
        PracticeLauncher::openList(navigationController(), m_session, chosen, 0,
                                   wrongOnly ? QStringLiteral("错题") : QStringLiteral("全部试题"));
}
