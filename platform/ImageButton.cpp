/*
 * Draws a button from images, backgrounds and title colours kept per state in hashes. currentState
 * picks Pressed while the button is held down, else Selected or Normal. forState looks that state
 * up and falls back to the Normal entry, so only normal values need setting. Each setter stores
 * its value and repaints; setSelected also posts an accessibility state change.
 */
#include "platform/ImageButton.h"

#include "platform/AccessibleControls.h"
#include "platform/ImageCache.h"
#include "platform/TextStyle.h"

#include <QPainter>

ImageButton::ImageButton(QWidget* parent) : QAbstractButton(parent)
{
    AccessibleControls::install();
    // A default, so a titled button shows its text without any colour being set.
    m_titleColours.insert(State::Normal, Qt::white);
    // Reachable with Tab, but a tap leaves no focus behind for Space to press again.
    setFocusPolicy(Qt::TabFocus);
    // currentState reads isDown, so the drawing is redone as the button goes down and comes back
    // up.
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

void ImageButton::setImage(const QPixmap& image, State state)
{
    m_images.insert(state, image);
    update();
}

void ImageButton::setImageNamed(const QString& name, State state)
{
    setImage(ImageCache::named(name), state);
}

void ImageButton::setBackgroundImage(const QPixmap& image, State state)
{
    m_backgrounds.insert(state, image);
    update();
}

void ImageButton::setTitleColour(const QColor& colour, State state)
{
    m_titleColours.insert(state, colour);
    update();
}

void ImageButton::setTitleStyle(TextStyle style)
{
    TextStyles::apply(this, style);
}

void ImageButton::setSelected(bool selected)
{
    // Setting the same value does nothing: no repaint, no accessibility event.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
    // A tab reports it as selected, any other button as checked.
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.selected = true;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

ImageButton::State ImageButton::currentState() const
{
    if (isDown())
        return State::Pressed;
    return m_selected ? State::Selected : State::Normal;
}

// A state without its own value falls back to the normal one.
template <typename T> T ImageButton::forState(const QHash<State, T>& values) const
{
    const auto found = values.constFind(currentState());
    // A Selected button with only a Normal image draws the Normal one; with no Normal entry
    // either, the result is a null pixmap or an invalid colour.
    return found != values.constEnd() ? *found : values.value(State::Normal);
}

QPixmap ImageButton::currentImage() const
{
    return forState(m_images);
}

QColor ImageButton::currentTitleColour() const
{
    return forState(m_titleColours);
}

QSize ImageButton::sizeHint() const
{
    const QPixmap image = m_images.value(State::Normal);
    // Measured in points: an 88-pixel image at two pixels a point gives 44.
    return image.isNull() ? QSize(44, 44) : image.deviceIndependentSize().toSize();
}

void ImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A button that cannot be pressed looks faded.
    if (!isEnabled())
        painter.setOpacity(0.35);
    const QPixmap background = forState(m_backgrounds);
    if (!background.isNull())
        painter.drawPixmap(rect(), background);
    // The image sits centred at its natural size, shrunk only to fit.
    const QPixmap image = currentImage();
    if (!image.isNull()) {
        QSizeF size = image.deviceIndependentSize();
        // A 60×30 image in a 44×44 button is bounded to 44×30 and then scaled to 44×22; a smaller
        // image keeps its own size.
        size.scale(size.boundedTo(QSizeF(rect().size())), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(QRectF(rect()).center());
        painter.drawPixmap(target, image, QRectF(image.rect()));
    }
    if (!text().isEmpty()) {
        painter.setPen(currentTitleColour());
        painter.setFont(font());
        // The title is drawn last, centred over the image.
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
}
