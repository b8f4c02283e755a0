#include "screens/ApplicationSettingViewController.h"

#include "platform/AlertView.h"
#include "platform/ImageButton.h"
#include "platform/Switch.h"
#include "screens/PlainRows.h"
#include "shell/AppDelegate.h"
#include "shell/Theme.h"
#include "workspace/AppFolders.h"

ApplicationSettingViewController::ApplicationSettingViewController(std::shared_ptr<Session> session,
                                                                   AppDelegate& app,
                                                                   QObject* parent)
    : BaseViewController(parent), m_session(std::move(session)), m_app(app)
{
    setUserTable(true);
}

void ApplicationSettingViewController::viewDidLoad()
{
    m_fontInt = m_app.commonFontSize();
    QWidget* owner = view();
    m_delBtn = new ImageButton(owner);
    m_delBtn->setObjectName(QStringLiteral("delBtn"));
    m_delBtn->setAccessibleName(QStringLiteral("字号减小"));
    m_delBtn->setGeometry(200, 10, 40, 40);
    connect(m_delBtn, &ImageButton::clicked, this, &ApplicationSettingViewController::deleteAction);
    m_countFontLbl = new QLabel(QString::number(qRound(m_fontInt)), owner);
    m_countFontLbl->setGeometry(238, 19, 30, 22);
    m_countFontLbl->setAlignment(Qt::AlignCenter);
    m_addBtn = new ImageButton(owner);
    m_addBtn->setObjectName(QStringLiteral("addBtn"));
    m_addBtn->setAccessibleName(QStringLiteral("字号增大"));
    m_addBtn->setGeometry(267, 10, 40, 40);
    connect(m_addBtn, &ImageButton::clicked, this, &ApplicationSettingViewController::addAction);
    PlainRows::paintStepper(m_delBtn, m_countFontLbl, m_addBtn);
    m_modeSwitch = new Switch(owner);
    m_modeSwitch->move(240, 15);
    m_modeSwitch->setOn(m_app.isNightOn());
    connect(m_modeSwitch, &Switch::toggled, this, &ApplicationSettingViewController::switchAction);
    m_answeredOnlySwitch = new Switch(owner);
    m_answeredOnlySwitch->move(240, 15);
    m_answeredOnlySwitch->setOn(m_session->dbModel().answeredOnly());
    connect(m_answeredOnlySwitch, &Switch::toggled, this,
            &ApplicationSettingViewController::answeredOnlyAction);
    m_scaleRow = new InterfaceScaleRow(AppFolders::preferencesFile(), owner);
    m_reviewLimitRow = new ReviewLimitRow(m_session->dbModel(), owner);
    for (QWidget* control :
         {static_cast<QWidget*>(m_delBtn), static_cast<QWidget*>(m_countFontLbl),
          static_cast<QWidget*>(m_addBtn), static_cast<QWidget*>(m_modeSwitch),
          static_cast<QWidget*>(m_scaleRow), static_cast<QWidget*>(m_answeredOnlySwitch),
          static_cast<QWidget*>(m_reviewLimitRow)})
        control->hide();
    tableView()->setDataSource(this);
    tableView()->setFocusPolicy(Qt::NoFocus); // rows of controls: Tab goes to each
}

int ApplicationSettingViewController::heightForRow(TableView*, int, int row)
{
    return row == 2 ? InterfaceScaleRow::kHeight : 60;
}

void ApplicationSettingViewController::themeChanged()
{
    BaseViewController::themeChanged();
    PlainRows::paintStepper(m_delBtn, m_countFontLbl, m_addBtn);
    m_scaleRow->applyLook();
    m_reviewLimitRow->applyLook();
}

TableViewCell* ApplicationSettingViewController::cellForRow(TableView* table, int, int row)
{
    static const QString titles[] = {QStringLiteral("调整字体"), QStringLiteral("夜间模式"),
                                     QStringLiteral("界面缩放"), QStringLiteral("只记录作答过的题"),
                                     QStringLiteral("每次复习题数")};
    TableViewCell* cell =
        PlainRows::titleRow(table, QStringLiteral("LearningRecordIdentifier"), titles[row], 60);
    switch (row) {
    case 0:
        cell->borrowSubview(m_delBtn);
        cell->borrowSubview(m_countFontLbl);
        cell->borrowSubview(m_addBtn);
        break;
    case 1: cell->borrowSubview(m_modeSwitch); break;
    case 2: cell->borrowSubview(m_scaleRow); break;
    case 3: cell->borrowSubview(m_answeredOnlySwitch); break;
    default: cell->borrowSubview(m_reviewLimitRow); break;
    }
    return cell;
}

void ApplicationSettingViewController::step(int by)
{
    const int size = m_countFontLbl->text().toInt() + by;
    m_countFontLbl->setText(QString::number(size));
    m_fontInt = float(size);
    m_app.setCommonFontSize(m_fontInt);
    m_session->dbModel().saveFontSize(size);
}

void ApplicationSettingViewController::addAction()
{
    if (m_fontInt >= DisplaySettings::kMaxFontSize) {
        AlertView::showNotice(QStringLiteral("最大字体为20"), view()->window());
        return;
    }
    step(+1);
}

void ApplicationSettingViewController::deleteAction()
{
    if (m_fontInt <= DisplaySettings::kMinFontSize) {
        AlertView::showNotice(QStringLiteral("最小字体为10"), view()->window());
        return;
    }
    step(-1);
}

void ApplicationSettingViewController::switchAction(bool on)
{
    m_app.setIsNightOn(on);
    m_session->dbModel().saveNightOn(on);
}

void ApplicationSettingViewController::answeredOnlyAction(bool on)
{
    m_session->dbModel().saveAnsweredOnly(on);
}
