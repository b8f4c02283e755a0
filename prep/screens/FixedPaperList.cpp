/*
 * Lists the bank's fixed papers as choice buttons on a page it does not own, under a 试卷 title and
 * a 随机组卷 button. show builds the widgets once, grouped by unit. layOut places them from a given
 * top and returns where the next content can start. choose and restyle keep one button filled.
 * m_shown holds the papers in button order, so a paper's index there is both its button's index in
 * paperButtons and the value stored in m_chosen.
 */
#include "prep/screens/FixedPaperList.h"

#include "platform/TextStyle.h"
#include "prep/screens/ChoiceButton.h"
#include "shell/Theme.h"

#include <algorithm>

FixedPaperList::FixedPaperList(QWidget* page, QObject* parent) : QObject(parent), m_page(page) {}

// Buttons are parented to the page, not to this object, and shown at once; layOut gives them their
// geometry later.
QPushButton* FixedPaperList::button(const QString& title)
{
    auto* made = new QPushButton(title, m_page);
    made->setFocusPolicy(Qt::TabFocus);
    TextStyles::apply(made, TextStyle::Row);
    made->show();
    return made;
}

void FixedPaperList::show(const QList<FixedPaper>& papers, const QList<MockPaper::Unit>& units)
{
    // Builds once: a second call, or one without papers, leaves the list as it is.
    if (papers.isEmpty() || m_title)
        return;
    m_units = units;
    m_title = TextStyles::label(m_page, {}, TextStyle::Row);
    m_title->setText(QStringLiteral("试卷"));
    m_title->show();
    m_drawn = button(QStringLiteral("默认试卷（随机组卷）"));
    connect(m_drawn, &QPushButton::clicked, this, [this] {
        if (m_chosen != kDrawn) {
            choose(kDrawn);
            emit chosenChanged();
        }
    });

    // The units in the bank's order, then the whole bank's papers and those
    // of a unit the bank no longer has.
    QStringList groupIds;
    for (const MockPaper::Unit& unit : units)
        groupIds.append(unit.id);
    // The empty id is the last group: it holds papers of no unit and papers whose unit is not
    // among units.
    groupIds.append(QString());
    for (const QString& groupId : std::as_const(groupIds)) {
        QList<FixedPaper> inGroup;
        for (const FixedPaper& paper : papers) {
            // A paper whose unit has no name here is treated as belonging to no unit.
            if ((unitName(paper).isEmpty() ? QString() : paper.unitId) == groupId)
                inGroup.append(paper);
        }
        if (inGroup.isEmpty())
            continue;
        std::stable_sort(inGroup.begin(), inGroup.end(),
                         [](const FixedPaper& a, const FixedPaper& b) {
                             // Newest year first; a year that is not a number converts to 0 and
                             // sorts last, and equal years keep their given order.
                             return a.year.toInt() > b.year.toInt();
                         });
        const QString heading =
            groupId.isEmpty() ? QStringLiteral("全部科目") : unitName(inGroup.first());
        QLabel* label = TextStyles::label(m_page, {}, TextStyle::Subhead);
        label->setText(heading);
        label->show();
        QList<QPointer<QPushButton>> buttons;
        for (const FixedPaper& paper : std::as_const(inGroup)) {
            // Indexes are handed out across groups in display order, matching paperButtons.
            const int index = int(m_shown.size());
            m_shown.append(paper);
            // "2023年真题" names its year already; "模拟卷一" of 2023 reads "2023年　模拟卷一".
            const bool yearNamed = paper.year.isEmpty() || paper.name.contains(paper.year);
            QPushButton* made = button(
                yearNamed ? paper.name : QStringLiteral("%1年　%2").arg(paper.year, paper.name));
            connect(made, &QPushButton::clicked, this, [this, index] {
                if (m_chosen != index) {
                    choose(index);
                    emit chosenChanged();
                }
            });
            buttons.append(made);
        }
        m_groups.append({label, buttons});
    }
    restyle();
}

int FixedPaperList::layOut(int top)
{
    // Before show has built anything, nothing is placed and top comes back unchanged.
    if (!m_title)
        return top;
    m_title->setGeometry(15, top, 290, 24);
    // Example: one group of two papers from top 0 ends at 30 + 46 + 26 + 2 × 46 + 10 = 204.
    top += 30;
    m_drawn->setGeometry(15, top, 290, 40);
    top += 46;
    for (const auto& [label, buttons] : std::as_const(m_groups)) {
        label->setGeometry(15, top, 290, 22);
        top += 26;
        for (QPushButton* paper : buttons) {
            paper->setGeometry(15, top, 290, 40);
            top += 46;
        }
    }
    return top + 10;
}

// The chosen paper is filled in the action colour, the others outlined.
void FixedPaperList::restyle()
{
    if (!m_title)
        return;
    const Palette& colours = Theme::current();
    const QList<QPushButton*> papers = paperButtons();
    for (int i = kDrawn; i < int(papers.size()); ++i) {
        // An i equal to kDrawn styles the random-draw button; the other values style the paper at
        // that index.
        QPushButton* shown = i == kDrawn ? m_drawn.data() : papers.at(i);
        ChoiceButton::show(shown, i == m_chosen, colours);
    }
    for (const auto& group : std::as_const(m_groups))
        Theme::setTextColour(group.first, colours.secondaryText);
}

void FixedPaperList::choose(int index)
{
    // An index outside m_shown falls back to the random draw.
    m_chosen = index >= 0 && index < m_shown.size() ? index : kDrawn;
    restyle();
}

const FixedPaper* FixedPaperList::chosenPaper() const
{
    // Null means the paper is drawn at random; otherwise this points at the chosen entry in
    // m_shown.
    return m_chosen == kDrawn ? nullptr : &m_shown.at(m_chosen);
}

QString FixedPaperList::unitName(const FixedPaper& paper) const
{
    for (const MockPaper::Unit& unit : m_units) {
        if (unit.id == paper.unitId)
            return unit.name;
    }
    return QString();
}

QList<QPushButton*> FixedPaperList::paperButtons() const
{
    QList<QPushButton*> buttons;
    for (const auto& group : m_groups) {
        for (const QPointer<QPushButton>& paper : group.second)
            buttons.append(paper);
    }
    return buttons;
}
