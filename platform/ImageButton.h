#pragma once

#include "platform/TextStyle.h"

#include <QAbstractButton>
#include <QColor>
#include <QHash>
#include <QPixmap>

// A button drawn from images and title colours per state: normal, pressed
// (while held down) and selected; a disabled one is drawn faded. Selected is
// a plain flag the screen sets; the button never toggles it by itself.
class ImageButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class State { Normal, Pressed, Selected };

    explicit ImageButton(QWidget* parent);

    void setImage(const QPixmap& image, State state = State::Normal);
    // An image resource by name, read through the image cache.
    void setImageNamed(const QString& name, State state = State::Normal);
    void setBackgroundImage(const QPixmap& image, State state = State::Normal);
    void setTitleColour(const QColor& colour, State state = State::Normal);
    void setTitleStyle(TextStyle style);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // The state the button draws now: pressed wins over selected.
    State currentState() const;
    QPixmap currentImage() const;
    QColor currentTitleColour() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    template <typename T> T forState(const QHash<State, T>& values) const;

    QHash<State, QPixmap> m_images;
    QHash<State, QPixmap> m_backgrounds;
    QHash<State, QColor> m_titleColours;
    bool m_selected = false;
};
