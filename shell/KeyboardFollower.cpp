#include "shell/KeyboardFollower.h"

#include "platform/core/NotificationCenter.h"

namespace {

QRect g_rememberedFrame;
bool g_remembered = false;

} // namespace

KeyboardFollower::KeyboardFollower(QWidget* scrollView) : QObject(scrollView), m_view(scrollView)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, QString::fromLatin1(kWillShow), [this](const Notification& n) {
        keyboardWillShow(n.userInfo.value(QString::fromLatin1(kKeyboardHeight)).toInt());
    });
    center.addObserver(this, QString::fromLatin1(kWillHide),
                       [this](const Notification&) { keyboardWillHide(); });
}

void KeyboardFollower::setup(QWidget* scrollView)
{
    new KeyboardFollower(scrollView);
}

void KeyboardFollower::keyboardWillShow(int keyboardHeight)
{
    if (!m_view)
        return;
    if (!g_remembered) {
        g_rememberedFrame = m_view->geometry();
        g_remembered = true;
    }
    m_view->setGeometry(g_rememberedFrame.x(), g_rememberedFrame.y(), g_rememberedFrame.width(),
                        g_rememberedFrame.height() - keyboardHeight + 44);
}

void KeyboardFollower::keyboardWillHide()
{
    g_remembered = false;
    if (m_view)
        m_view->setGeometry(g_rememberedFrame);
}
