#include "screens/SettingViewController.h"

#include "bank/DAO.h"
#include "engine/ExamModel.h"
#include "platform/AlertView.h"
#include "platform/ImageCache.h"
#include "platform/NavigationController.h"
#include "screens/PlainRows.h"
#include "shell/KeyboardFollower.h"
#include "workspace/PaperSettings.h"

#include <QRegularExpressionValidator>

namespace {

DBPathModel& settings()
{
    return ExamModel::shareModel().dbModel();
}

} // namespace

SettingViewController::SettingViewController(QObject* parent) : BaseViewController(parent)
{
    setUserTable(true);
    setTitle(QStringLiteral("考试设置"));
}

void SettingViewController::viewDidLoad()
{
    tableView()->setDataSource(this);
}

TableViewCell* SettingViewController::cellForRow(TableView* table, int, int row)
{
    return PlainRows::titleRow(
        table, QStringLiteral("cellID"),
        row == 0 ? QStringLiteral("考题数量设置") : QStringLiteral("考题章节设置"), 44);
}

void SettingViewController::didSelectRow(TableView* table, int section, int row)
{
    table->deselectRow(section, row, true);
    BaseViewController* next =
        row == 0 ? static_cast<BaseViewController*>(new TypeSettingViewController)
                 : static_cast<BaseViewController*>(new CategorySetViewController);
    navigationController()->pushViewController(next, true);
}

ExamSettingsListController::ExamSettingsListController(QObject* parent) : BaseViewController(parent)
{
    setUserTable(true);
}

void ExamSettingsListController::viewDidLoad()
{
    m_btnView = new QWidget(view());
    m_btnView->setAutoFillBackground(true);
    m_btnView->setPalette(QPalette(Qt::white));
    m_nextBtn = new QPushButton(QStringLiteral("保存"), m_btnView);
    m_nextBtn->setObjectName(QStringLiteral("saveButton"));
    m_nextBtn->setGeometry(10, 0, 300, 44);
    m_nextBtn->setStyleSheet(
        QStringLiteral("QPushButton { color: white; font-size: 15px; background: #0F47AC; "
                       "border-radius: 5px; } QPushButton:pressed { background: #0B3580; }"));
    connect(m_nextBtn, &QPushButton::clicked, this, &ExamSettingsListController::nextBtnAction);
}

void ExamSettingsListController::viewWillAppear()
{
    BaseViewController::viewWillAppear();
    const QRect area = view()->rect();
    tableView()->setGeometry(area.adjusted(0, 0, 0, -44));
    m_btnView->setGeometry(0, area.height() - 44, area.width(), 44);
    m_btnView->raise();
}

void ExamSettingsListController::nextBtnAction()
{
    // The settings belong to a subject: without one there is nowhere to save them.
    const std::optional<QString> subject = settings().currentPath();
    if (!subject || subject->isEmpty()) {
        AlertView::showNotice(QStringLiteral("请先选择科目，再进行考试设置"), view()->window());
        return;
    }
    save();
    AlertView* saved = AlertView::showNotice(QStringLiteral("保存成功"), view()->window());
    saved->onDismissed([screen = QPointer<ExamSettingsListController>(this)](int) {
        if (screen && screen->navigationController())
            screen->navigationController()->popViewController(true);
    });
}

TypeSetCell::TypeSetCell(QWidget* parent)
    : TableViewCell(QStringLiteral("cellID"), parent), m_typeNameLab(new QLabel(contentView())),
      m_numberTF(new QLineEdit(contentView()))
{
    setSelectionHighlight(false);
    m_typeNameLab->setGeometry(15, 0, 190, 44);
    m_typeNameLab->setStyleSheet(QStringLiteral("background: transparent;"));
    m_numberTF->setObjectName(QStringLiteral("numberTF"));
    m_numberTF->setGeometry(210, 7, 60, 30);
    m_numberTF->setAlignment(Qt::AlignCenter);
    m_numberTF->setInputMethodHints(Qt::ImhDigitsOnly);
    // A count is 0 to 999: digits only, at most three.
    m_numberTF->setMaxLength(3);
    m_numberTF->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,3}")), m_numberTF));
    m_numberTF->setStyleSheet(
        QStringLiteral("QLineEdit { background: rgba(179, 179, 179, 128); border: none; "
                       "border-radius: 4px; }"));
    // The typed count is taken when editing ends (return, or leaving the field).
    connect(m_numberTF, &QLineEdit::editingFinished, this, [this] {
        if (m_myDto)
            m_myDto->number = m_numberTF->text();
    });
    connect(m_numberTF, &QLineEdit::returnPressed, m_numberTF, &QWidget::clearFocus);
}

void TypeSetCell::setCellItem(const CategoryTypePtr& type)
{
    m_myDto = type;
    m_typeNameLab->setText(type->typeName);
    m_numberTF->setText(type->number);
}

TypeSettingViewController::TypeSettingViewController(QObject* parent)
    : ExamSettingsListController(parent)
{
    setTitle(QStringLiteral("题型设置"));
}

void TypeSettingViewController::viewDidLoad()
{
    ExamSettingsListController::viewDidLoad();
    m_dataSource = DAO().categoryType();
    const StringDictionary stored = settings().typeSetDic().value_or(StringDictionary());
    // A stored count that is no count (the file edited by hand) shows as the 0 it draws.
    for (const CategoryTypePtr& type : std::as_const(m_dataSource)) {
        const QString count = stored.value(type->typeId);
        if (!count.isEmpty())
            type->number = QString::number(PaperSettings::typeCount(count));
    }
    tableView()->setDataSource(this);
    KeyboardFollower::setup(tableView());
}

TableViewCell* TypeSettingViewController::cellForRow(TableView* table, int, int row)
{
    auto* cell = static_cast<TypeSetCell*>(table->dequeueReusableCell(QStringLiteral("cellID")));
    if (!cell)
        cell = new TypeSetCell(table);
    cell->setCellItem(m_dataSource.at(row));
    return cell;
}

void TypeSettingViewController::save()
{
    StringDictionary counts;
    for (const CategoryTypePtr& type : std::as_const(m_dataSource))
        counts.insert(type->typeId, type->number);
    settings().saveTypeSet(counts);
}

CategorySetCell::CategorySetCell(QWidget* parent)
    : TableViewCell(QStringLiteral("cellID"), parent), m_selectV(new QLabel(contentView())),
      m_cLab(new QLabel(contentView()))
{
    setSelectionHighlight(false);
    m_selectV->setGeometry(10, 10, 25, 25);
    m_selectV->setScaledContents(true);
    m_cLab->setGeometry(45, 10, 250, 24);
    m_cLab->setStyleSheet(QStringLiteral("background: transparent;"));
}

void CategorySetCell::setCellItem(const CategoryDTOPtr& chapter)
{
    m_myDto = chapter;
    m_cLab->setText(chapter->categoryName);
    showTick();
}

void CategorySetCell::toggle()
{
    if (!m_myDto)
        return;
    m_myDto->bSelect = !m_myDto->bSelect;
    showTick();
}

void CategorySetCell::showTick()
{
    m_selectV->setPixmap(ImageCache::named(
        m_myDto && m_myDto->bSelect ? QStringLiteral("checkN.png") : QStringLiteral("check.png")));
}

CategorySetViewController::CategorySetViewController(QObject* parent)
    : ExamSettingsListController(parent)
{
    setTitle(QStringLiteral("章节设置"));
}

void CategorySetViewController::viewDidLoad()
{
    ExamSettingsListController::viewDidLoad();
    m_dataSource = DAO().getAllCategory();
    // Ticked as the paper draw reads the selection: once any was saved, a
    // chapter it does not name (new to the bank) is ticked and drawn.
    const std::optional<StringDictionary> stored = settings().categoryDic();
    for (const CategoryDTOPtr& chapter : std::as_const(m_dataSource))
        chapter->bSelect = PaperSettings::chapterChosen(stored, chapter->categoryId);
    tableView()->setDataSource(this);
}

TableViewCell* CategorySetViewController::cellForRow(TableView* table, int, int row)
{
    auto* cell =
        static_cast<CategorySetCell*>(table->dequeueReusableCell(QStringLiteral("cellID")));
    if (!cell)
        cell = new CategorySetCell(table);
    cell->setCellItem(m_dataSource.at(row));
    return cell;
}

void CategorySetViewController::didSelectRow(TableView* table, int section, int row)
{
    if (auto* cell = static_cast<CategorySetCell*>(table->cellAt(section, row)))
        cell->toggle();
    table->deselectRow(section, row, true);
}

void CategorySetViewController::save()
{
    StringDictionary used;
    for (const CategoryDTOPtr& chapter : std::as_const(m_dataSource))
        used.insert(chapter->categoryId,
                    chapter->bSelect ? QStringLiteral("1") : QStringLiteral("0"));
    settings().saveCategorySet(used);
}
