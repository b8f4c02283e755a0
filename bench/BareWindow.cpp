// The baseline of the start-up benchmark: a bare Qt window of the same size
// drawing Chinese text in the same font, quitting after its first paint.
#include "shell/FirstPaint.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class Page : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xF2, 0xF2, 0xF2));
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPixelSize(17);
        painter.setFont(font);
        painter.drawText(QRect(0, 20, 320, 44), Qt::AlignCenter, QStringLiteral("登录"));
        font.setPixelSize(15);
        painter.setFont(font);
        painter.drawText(QRect(50, 100, 250, 35), Qt::AlignVCenter,
                         QStringLiteral("请输入您的账号"));
        painter.drawText(QRect(50, 164, 250, 35), Qt::AlignVCenter,
                         QStringLiteral("请输入您的密码"));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FirstPaint::quitAfterFirstPaint();
    Page page;
    page.setFixedSize(320, 568);
    page.show();
    return app.exec();
}
