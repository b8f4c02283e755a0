// The baseline of the start-up benchmark: a bare Qt window of the same size
// showing the login form's Chinese text in plain widgets (a title label, two
// fields with their hints and a button, in the same font), quitting after its
// first paint. Loading the CJK face is most of what any such window costs.
#include "shell/FirstPaint.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FirstPaint::quitAfterFirstPaint();
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(15);
    QApplication::setFont(font);

    QWidget page;
    page.setFixedSize(320, 568);
    auto* title = new QLabel(QStringLiteral("登录"), &page);
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(0, 20, 320, 44);
    auto* account = new QLineEdit(&page);
    account->setPlaceholderText(QStringLiteral("请输入您的账号"));
    account->setGeometry(50, 100, 250, 35);
    auto* password = new QLineEdit(&page);
    password->setPlaceholderText(QStringLiteral("请输入您的密码"));
    password->setEchoMode(QLineEdit::Password);
    password->setGeometry(50, 164, 250, 35);
    auto* signIn = new QPushButton(QStringLiteral("登录"), &page);
    signIn->setGeometry(20, 240, 280, 44);
    page.show();
    return app.exec();
}
