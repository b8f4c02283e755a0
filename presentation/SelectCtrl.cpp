#include "presentation/SelectCtrl.h"

SelectCtrl::SelectCtrl(QObject* parent) : QObject(parent), m_group(new QButtonGroup(this))
{
    connect(m_group, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* row) { emit rowTapped(static_cast<SelectView*>(row)); });
}

void SelectCtrl::setRows(const QList<SelectView*>& rows)
{
    for (QAbstractButton* old : m_group->buttons())
        m_group->removeButton(old);
    selectArray.clear();
    // Exclusive before the rows join: the group learns which row is ticked
    // only as a ticked row is added to an exclusive group.
    m_group->setExclusive(selectType == 1);
    for (SelectView* row : rows) {
        m_group->addButton(row);
        selectArray.append(row);
    }
}

QString SelectCtrl::touchView(SelectView*) const
{
    QStringList ticked;
    for (const QPointer<SelectView>& each : std::as_const(selectArray)) {
        if (each && each->isSelect())
            ticked.append(each->valueStr);
    }
    return ticked.join(u',');
}
