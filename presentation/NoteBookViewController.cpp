/*
 * Edits the note of one question as a two-row table: row 0 shows the set note text in a label, and
 * row 1 holds the plain-text editor. A footer holds 提交 and, when history may exist, 笔记历史. The
 * label and the editor are each made once, on first use, and lent to whichever reused cell shows
 * their row. Submitting saves an edited copy of the question through the run, copies the note back
 * into the question only when the save succeeds, and then shows a notice whose dismissal pops the
 * screen. The history screen writes a picked text into the editor for as long as this screen
 * lives.
 */
#include "presentation/NoteBookViewController.h"

#include "platform/AlertView.h"
#include "platform/NavigationController.h"
#include "platform/TextStyle.h"
#include "presentation/NoteHistoryViewController.h"
#include "shell/Theme.h"

#include <QEvent>

#include <cmath>

namespace {

constexpr int kTextWidth = 290;

} // namespace

NoteBookViewController::NoteBookViewController(ExamModel& run, QObject* parent)
    : BaseViewController(parent), m_run(&run)
{
    setUserTable(true);
}

TextLabel* NoteBookViewController::noteLabel()
{
    // Hidden until a cell borrows it.
    if (!m_noteLabel) {
        m_noteLabel = new TextLabel(view());
        m_noteLabel->setObjectName(QStringLiteral("noteLabel"));
        m_noteLabel->setFont(TextStyles::font(TextStyle::Body));
        m_noteLabel->setTextColour(Theme::current().primaryText);
        m_noteLabel->hide();
    }
    return m_noteLabel;
}

QPlainTextEdit* NoteBookViewController::noteTextView()
{
    if (!m_noteTextView) {
        m_noteTextView = new QPlainTextEdit(view());
        m_noteTextView->setObjectName(QStringLiteral("noteTextView"));
        m_noteTextView->setAccessibleName(QStringLiteral("笔记"));
        // Tab and Shift+Tab leave the note, as they leave any field.
        m_noteTextView->setTabChangesFocus(true);
        m_noteTextView->setStyleSheet(
            QStringLiteral("QPlainTextEdit { background: transparent; border: 1px solid %1; }")
                .arg(Theme::css(Theme::current().textBoxEdge)));
        // The editor starts from the question's stored note, so setQuestion must come before the
        // editor is first made.
        if (m_question)
            m_noteTextView->setPlainText(m_question->noteStr);
        // Connected after the text is filled, so the stored note alone never raises the length
        // notice.
        connect(m_noteTextView, &QPlainTextEdit::textChanged, this,
                &NoteBookViewController::textViewDidChange);
        m_noteTextView->hide();
    }
    return m_noteTextView;
}

void NoteBookViewController::viewDidLoad()
{
    TableView* table = tableView();
    table->setDataSource(this);
    table->setFocusPolicy(Qt::NoFocus); // a form: Tab goes to the note and 提交
    // A tap anywhere ends editing; the tapped control still gets its tap.
    table->contentView()->installEventFilter(this);
    table->installEventFilter(this);
}

void NoteBookViewController::takeKeys()
{
    // The editor takes focus only once it is visible; before that the base view takes the keys.
    if (m_noteTextView && m_noteTextView->isVisible())
        m_noteTextView->setFocus(Qt::OtherFocusReason);
    else
        BaseViewController::takeKeys();
}

bool NoteBookViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Any press on the table or its content ends note editing; the event then goes through the
    // base filter and is not consumed here.
    if (event->type() == QEvent::MouseButtonPress && m_noteTextView)
        m_noteTextView->clearFocus();
    return BaseViewController::eventFilter(watched, event);
}

// Measured by the label that draws the text, up to 300 points.
int NoteBookViewController::noteLabelHeight()
{
    TextLabel* label = noteLabel();
    // Setting the text here also keeps the row 0 label showing the current note text each time it
    // is measured.
    label->setText(m_noteStr);
    // For example, 47.3 points rounds up to 48, which gives row 0 a height of 78.
    return std::min(300, int(std::ceil(label->sizeThatFits(kTextWidth).height())));
}

int NoteBookViewController::heightForRow(TableView*, int, int row)
{
    // Row 1 is the 100-point editor placed 15 down, with room below it.
    return row == 0 ? noteLabelHeight() + 30 : 130;
}

TableViewCell* NoteBookViewController::cellForRow(TableView* table, int, int row)
{
    const QString identifier = QStringLiteral("noteBookIdentifier");
    TableViewCell* cell = table->dequeueReusableCell(identifier);
    if (!cell)
        cell = new TableViewCell(identifier, table);
    cell->setSelectionHighlight(false);
    // The reused cell is cleared before this row's widget is lent to it.
    cell->clearContent();
    if (row == 0) {
        TextLabel* label = noteLabel();
        label->setGeometry(15, 15, kTextWidth, noteLabelHeight());
        cell->borrowSubview(label);
    } else {
        QPlainTextEdit* editor = noteTextView();
        editor->setGeometry(15, 15, 290, 100);
        cell->borrowSubview(editor);
    }
    return cell;
}

QWidget* NoteBookViewController::viewForFooter(TableView* table, int)
{
    // A new footer and new buttons are made on each call; the button pointers follow the latest
    // ones.
    auto* footer = new QWidget(table);
    footer->resize(320, 100);
    m_submitBtn = new QPushButton(QStringLiteral("提交"), footer);
    m_submitBtn->setFocusPolicy(Qt::TabFocus);
    m_submitBtn->setObjectName(QStringLiteral("submitBtn"));
    m_submitBtn->setGeometry(15, 15, 290, 40);
    TextStyles::apply(m_submitBtn, TextStyle::Title);
    m_submitBtn->setStyleSheet(
        QStringLiteral("QPushButton { border-image: url(:/images/%1); color: %3; }"
                       "QPushButton:pressed { border-image: url(:/images/%2); }")
            .arg(Theme::imageName(QStringLiteral("button_orange_normal.png")),
                 Theme::imageName(QStringLiteral("button_orange_click.png")),
                 Theme::css(Theme::current().buttonTitle)));
    connect(m_submitBtn, &QPushButton::clicked, this, &NoteBookViewController::submit);
    if (offersHistory()) {
        // With history, the footer grows to 120 so the second button, placed from 65 to 105, fits.
        footer->resize(320, heightForFooter(table, 0));
        m_historyBtn = new QPushButton(QStringLiteral("笔记历史"), footer);
        m_historyBtn->setFocusPolicy(Qt::TabFocus);
        m_historyBtn->setObjectName(QStringLiteral("historyBtn"));
        m_historyBtn->setGeometry(15, 65, 290, 40);
        TextStyles::apply(m_historyBtn, TextStyle::Callout);
        m_historyBtn->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; color: %1;"
                           " border: 1px solid %2; border-radius: 4px; }")
                .arg(Theme::css(Theme::current().primaryText),
                     Theme::css(Theme::current().textBoxEdge)));
        connect(m_historyBtn, &QPushButton::clicked, this, &NoteBookViewController::openHistory);
    }
    return footer;
}

qreal NoteBookViewController::heightForFooter(TableView*, int)
{
    // offersHistory is true when the history could not be read or holds texts. The default is an
    // empty list, which gives no history button and a 100-point footer.
    return offersHistory() ? 120 : 100;
}

void NoteBookViewController::openHistory()
{
    // History that could not be read opens nothing and shows a notice instead.
    if (!m_history) {
        AlertView::showNotice(QStringLiteral("笔记历史暂时无法读取，请稍后再试"), view()->window());
        return;
    }
    if (!navigationController())
        return;
    auto* history = new NoteHistoryViewController(
        *m_history, [editor = QPointer<NoteBookViewController>(this)](const QString& text) {
            if (editor)
                editor->noteTextView()->setPlainText(text);
        });
    navigationController()->pushViewController(history, true);
}

// Long notes are warned about, never cut or refused: once each time the
// text grows past the limit, not at every key after it.
void NoteBookViewController::textViewDidChange()
{
    // With a limit of 200, typing to 201 characters warns once and 202 stays quiet. Dropping to
    // 199 resets the warning, so the next 201 warns again.
    const bool over = noteTextView()->toPlainText().size() > kNoteLimit;
    if (over && !m_overLimit)
        AlertView::showNotice(QStringLiteral("字数不能超过200"), view()->window());
    m_overLimit = over;
}

void NoteBookViewController::submit()
{
    if (m_question && m_run) {
        // The record keeps the note it had until the bank has the new one.
        const QuestionPtr edited = std::make_shared<Question>(*m_question);
        edited->noteStr = noteTextView()->toPlainText();
        // A group's children are shared with the record: their notes move only once stored.
        if (const Result<> stored = m_run->saveNote(edited); !stored) {
            AlertView::showNotice(stored.message(), view()->window());
            return;
        }
        m_question->noteStr = edited->noteStr;
    }
    // The notice shows after a successful save, or when there was nothing to save; a failed save
    // has already returned.
    AlertView* saved = AlertView::showNotice(QStringLiteral("保存成功"), view()->window());
    saved->onDismissed([screen = QPointer<NoteBookViewController>(this)](int) {
        // The pop is skipped if the screen is gone or no longer in a navigation stack.
        if (screen && screen->navigationController())
            screen->navigationController()->popViewController(true);
    });
}
