#include "presentation/NoteBookListViewController.h"

#include "engine/ExamModel.h"
#include "presentation/PracticeLauncher.h"
#include "records/AnswerFormat.h"
#include "shell/Theme.h"

#include <cmath>

namespace {

constexpr int kTextWidth = 290;
constexpr int kMaxTextHeight = 300;

QFont listFont()
{
    QFont font;
    font.setPixelSize(15);
    return font;
}

QString titleOf(const QuestionPtr& question)
{
    return deCode(question->questionText) + deCode(question->subQuestionText);
}

// Measured with the layout the labels draw, up to 300 points.
int textHeight(const QString& text)
{
    const qreal height = TextMeasure::measure(text, listFont(), kTextWidth).size.height();
    return std::min(kMaxTextHeight, int(std::ceil(height)));
}

} // namespace

LearningRecordListCell::LearningRecordListCell(QWidget* parent)
    : TableViewCell(QStringLiteral("LearningRecordListCellIdentifier"), parent),
      m_titleLbl(new TextLabel(contentView())), m_noteLbl(new TextLabel(contentView()))
{
    setSelectionHighlight(false);
    setLabelsPropetry(m_titleLbl);
    setLabelsPropetry(m_noteLbl);
}

void LearningRecordListCell::setLabelsPropetry(TextLabel* label)
{
    label->setFont(listFont());
    label->setTextColour(Theme::current().primaryText);
}

void LearningRecordListCell::setItem(const QuestionPtr& question)
{
    const QString title = titleOf(question);
    const int h1 = textHeight(title);
    m_titleLbl->setText(title);
    m_titleLbl->setGeometry(15, 15, kTextWidth, h1);
    m_noteLbl->setText(question->noteStr);
    m_noteLbl->setGeometry(15, 15 + h1 + 5, kTextWidth, textHeight(question->noteStr));
}

int LearningRecordListCell::height(const QuestionPtr& question)
{
    return textHeight(titleOf(question)) + textHeight(question->noteStr) + 30;
}

NoteBookListViewController::NoteBookListViewController(std::shared_ptr<Session> session,
                                                       std::unique_ptr<ExamModel> run,
                                                       QObject* parent)
    : BaseViewController(parent), m_session(std::move(session)), m_run(std::move(run)),
      m_getOver(!m_run->isLoading())
{
    setUserTable(true);
    connect(m_run.get(), &ExamModel::over, this, &NoteBookListViewController::refreshView);
}

NoteBookListViewController::~NoteBookListViewController() = default;

void NoteBookListViewController::viewDidLoad()
{
    tableView()->setDataSource(this);
}

void NoteBookListViewController::viewWillAppear()
{
    BaseViewController::viewWillAppear();
    showProgress();
}

void NoteBookListViewController::viewDidAppear()
{
    BaseViewController::viewDidAppear();
    // A list that arrived before the screen appeared is shown now.
    if (m_getOver)
        refreshView();
}

void NoteBookListViewController::refreshView()
{
    m_getOver = true;
    m_noteBookList = m_run->questionArray();
    tableView()->reloadData();
    hideProgress();
}

TableViewCell* NoteBookListViewController::cellForRow(TableView* table, int, int row)
{
    auto* cell = static_cast<LearningRecordListCell*>(
        table->dequeueReusableCell(QStringLiteral("LearningRecordListCellIdentifier")));
    if (!cell)
        cell = new LearningRecordListCell(table);
    cell->setItem(m_noteBookList.at(row));
    return cell;
}

int NoteBookListViewController::heightForRow(TableView*, int, int row)
{
    return LearningRecordListCell::height(m_noteBookList.at(row));
}

void NoteBookListViewController::didSelectRow(TableView* table, int section, int row)
{
    table->deselectRow(section, row, true);
    if (row < 0 || row >= m_noteBookList.size())
        return;
    // As the answer card does: the practice screen on a ready-made list.
    PracticeLauncher::openList(navigationController(), m_session, m_noteBookList, row, title());
}
