#include "screens/ExamSettingsListController.h"

#include "platform/AlertView.h"
#include "platform/NavigationController.h"
#include "platform/TextStyle.h"
#include "shell/Theme.h"

ExamSettingsListController::ExamSettingsListController(std::shared_ptr<Session> session,
                                                       QObject* parent)
    : BaseViewController(parent), m_session(std::move(session))
{
    setUserTable(true);
}

void ExamSettingsListController::viewDidLoad()
{
    m_btnView = new QWidget(view());
    m_nextBtn = new QPushButton(QStringLiteral("保存"), m_btnView);
    m_nextBtn->setObjectName(QStringLiteral("saveButton"));
    m_nextBtn->setGeometry(10, 0, 300, 44);
    TextStyles::apply(m_nextBtn, TextStyle::Row);
    m_nextBtn->setFocusPolicy(Qt::TabFocus);
    paintSaveBar();
    connect(m_nextBtn, &QPushButton::clicked, this, &ExamSettingsListController::nextBtnAction);
}

void ExamSettingsListController::themeChanged()
{
    BaseViewController::themeChanged();
    paintSaveBar();
}

void ExamSettingsListController::paintSaveBar()
{
    const Palette& colours = Theme::current();
    m_btnView->setAutoFillBackground(true);
    m_btnView->setPalette(QPalette(colours.background));
    m_nextBtn->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; "
                       "border-radius: 5px; } QPushButton:pressed { background: %3; }")
            .arg(Theme::css(colours.buttonTitle), Theme::css(colours.formButton),
                 Theme::css(colours.barTintHeld)));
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
    if (!readyToSave())
        return;
    save();
    AlertView* saved = AlertView::showNotice(QStringLiteral("保存成功"), view()->window());
    saved->onDismissed([screen = QPointer<ExamSettingsListController>(this)](int) {
        if (screen && screen->navigationController())
            screen->navigationController()->popViewController(true);
    });
}
