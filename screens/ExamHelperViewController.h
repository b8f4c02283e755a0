#pragma once

#include "shell/BaseViewController.h"

#include <QLabel>
#include <QPointer>
#include <QTextEdit>

// The help pages the menu opens.
enum class HelpPage {
    About,         // 关于软件: icon and version
    Usage,         // 使用帮助
    QuestionTypes, // 题型解释
};

// The help pages: about (icon and version), usage help, question types.
class ExamHelperViewController : public BaseViewController {
    Q_OBJECT

public:
    explicit ExamHelperViewController(QObject* parent = nullptr) : BaseViewController(parent) {}
    // 使用帮助, as the menu and F1 open it.
    static ExamHelperViewController* usageHelp();

    void setSelectType(HelpPage page) { m_selectType = page; }
    QLabel* iconImageView() const { return m_iconImageView; }
    QLabel* versionLbl() const { return m_versionLbl; }
    QTextEdit* useHelperTextView() const { return m_useHelperTextView; }
    QTextEdit* queTypeNameValueTextView() const { return m_queTypeNameValueTextView; }

protected:
    void viewDidLoad() override;
    // The page's text takes the keys, so that the arrows and Page Down read on.
    void takeKeys() override;

private:
    QTextEdit* readOnlyText(const QString& text);

    HelpPage m_selectType = HelpPage::About;
    QPointer<QLabel> m_iconImageView;
    QPointer<QLabel> m_versionLbl;
    QPointer<QTextEdit> m_useHelperTextView;
    QPointer<QTextEdit> m_queTypeNameValueTextView;
};
