#include "tests/support/ContrastSweep.h"

#include "platform/FocusRing.h"
#include "platform/TextMeasure.h"
#include "tests/support/PixelMeasure.h"
#include "tests/support/WindowPoints.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr double kTextRatio = 4.5;
constexpr double kGraphicRatio = 3.0;
// A surface this bright (relative luminance) is a day surface: white, the
// light greys of fields and bars.
constexpr double kLightSurface = 0.3;

enum class Kind { None, Text, Graphic };

// What a widget shows, by what it is.
Kind kindOf(const QWidget* widget)
{
    if (widget->inherits("TouchView"))
        return Kind::None; // a bank's own picture
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (!label->pixmap().isNull())
            return Kind::Graphic;
        return label->text().trimmed().isEmpty() ? Kind::None : Kind::Text;
    }
    if (const auto* label = qobject_cast<const TextLabel*>(widget))
        return label->text().trimmed().isEmpty() ? Kind::None : Kind::Text;
    if (const auto* field = qobject_cast<const QLineEdit*>(widget))
        return field->text().isEmpty() && field->placeholderText().isEmpty() ? Kind::None
                                                                             : Kind::Text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text().trimmed().isEmpty() ? Kind::Graphic : Kind::Text;
    if (qobject_cast<const QProgressBar*>(widget))
        return Kind::Graphic;
    const QWidget* parent = widget->parentWidget();
    if (const auto* area = qobject_cast<const QPlainTextEdit*>(parent);
        area && area->viewport() == widget)
        return Kind::Text;
    if (const auto* area = qobject_cast<const QTextEdit*>(parent);
        area && area->viewport() == widget)
        return Kind::Text;
    return Kind::None;
}

// A field or text area that shows where it is by a frame of its own.
bool isFramedField(const QWidget* widget)
{
    if (const auto* field = qobject_cast<const QLineEdit*>(widget))
        return field->hasFrame() && !field->styleSheet().contains(u"border: none");
    if (qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget))
        return !widget->styleSheet().contains(u"border: none");
    return false;
}

QString nameOf(const QWidget* widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QStringLiteral(" '%1'").arg(widget->objectName());
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (const auto* textLabel = qobject_cast<const TextLabel*>(widget))
        text = textLabel->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    else if (const auto* field = qobject_cast<const QLineEdit*>(widget))
        text = field->text().isEmpty() ? field->placeholderText() : field->text();
    if (text.isEmpty())
        text = widget->accessibleName();
    if (!text.isEmpty())
        name += QStringLiteral(" \"%1\"").arg(text.left(24));
    return name;
}

QString ratioText(double ratio)
{
    return QString::number(ratio, 'f', 2) + QStringLiteral(":1");
}

QRect inWindow(const QWidget* widget, const QWidget* window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The part of the widget a person sees, in window points: clipped by its
// ancestors up to the layer, less what later siblings of it or of its
// ancestors lie over, less its own children (they draw themselves).
QRegion shownRegion(const QWidget* widget, const QWidget* layer)
{
    const QWidget* window = layer->window();
    // A field's frame is its edge, not its text.
    const int inset = qobject_cast<const QLineEdit*>(widget) ? 3 : 0;
    QRegion region = PixelMeasure::withoutCorners(
        inWindow(widget, window).adjusted(inset, inset, -inset, -inset), PixelMeasure::kCorner);
    for (const QObject* child : widget->children()) {
        const auto* over = qobject_cast<const QWidget*>(child);
        if (over && over->isVisible())
            region -= inWindow(over, window);
    }
    for (const QWidget* w = widget; w && w != window; w = w->parentWidget()) {
        region &= inWindow(w, window);
        const QWidget* parent = w->parentWidget();
        if (w == layer || !parent)
            break;
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i < siblings.size();
             ++i) {
            const auto* above = qobject_cast<const QWidget*>(siblings.at(i));
            // The focus ring is clear inside: what it rings still shows.
            if (above && above->isVisible() && !above->isWindow() &&
                !qobject_cast<const FocusRing*>(above))
                region -= inWindow(above, window);
        }
    }
    return region;
}

// The box of a tick box or the ring of a radio button, in the window.
QRect indicatorOf(const QWidget* widget, const QWidget* window)
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    if (!qobject_cast<const QCheckBox*>(widget) && !qobject_cast<const QRadioButton*>(widget))
        return {};
    QStyleOptionButton option;
    option.initFrom(button);
    const QStyle::SubElement element = qobject_cast<const QCheckBox*>(widget)
                                           ? QStyle::SE_CheckBoxIndicator
                                           : QStyle::SE_RadioButtonIndicator;
    const QRect box = button->style()->subElementRect(element, &option, button);
    return box.translated(widget->mapTo(window, QPoint(0, 0)));
}

// A shape that must stand out at 3:1 from what it stands on.
std::optional<ContrastSweep::Fault> graphicFault(const QImage& image, const QWidget* widget,
                                                 const QRegion& region, const QRect& rect,
                                                 qreal scale, const char* what)
{
    const std::optional<PixelMeasure::Seen> seen =
        PixelMeasure::measure(image, region, rect, scale);
    if (!seen || !seen->ink.isValid())
        return ContrastSweep::Fault{nameOf(widget), rect,
                                    QStringLiteral("%1 does not show").arg(QLatin1String(what))};
    const double ratio = ContrastSweep::contrast(seen->ink, seen->surface);
    if (ratio >= kGraphicRatio)
        return std::nullopt;
    return ContrastSweep::Fault{
        nameOf(widget), rect,
        QStringLiteral("%1 %2 on %3: %4 < 3:1")
            .arg(QLatin1String(what), seen->ink.name(), seen->surface.name(), ratioText(ratio))};
}

// An edge that must stand out from what lies around it: its outermost
// point against three points around it, past one for antialiasing.
std::optional<ContrastSweep::Fault> edgeFault(const QImage& image, const QWidget* widget,
                                              const QRect& rect, qreal scale, const QString& what)
{
    const QColor edge = PixelMeasure::bandColour(image, rect, rect.adjusted(1, 1, -1, -1), scale);
    const QColor around = PixelMeasure::bandColour(image, rect.adjusted(-4, -4, 4, 4),
                                                   rect.adjusted(-1, -1, 1, 1), scale);
    if (!edge.isValid() || !around.isValid())
        return std::nullopt;
    const double ratio = ContrastSweep::contrast(edge, around);
    if (ratio >= kGraphicRatio)
        return std::nullopt;
    return ContrastSweep::Fault{nameOf(widget), rect,
                                QStringLiteral("%1 %2 against %3 around it: %4 < 3:1")
                                    .arg(what, edge.name(), around.name(), ratioText(ratio))};
}

} // namespace

namespace ContrastSweep {

double luminance(const QColor& colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double contrast(const QColor& one, const QColor& other)
{
    const double lighter = std::max(luminance(one), luminance(other));
    const double darker = std::min(luminance(one), luminance(other));
    return (lighter + 0.05) / (darker + 0.05);
}

QList<Fault> faults(QWidget* window, bool night)
{
    QCoreApplication::processEvents();
    const QImage image = window->grab().toImage();
    const qreal scale = image.devicePixelRatio();
    QWidget* layer = WindowPoints::shownLayer(window);
    QList<Fault> found;
    for (const QWidget* widget : layer->findChildren<QWidget*>()) {
        if (!widget->isVisible() || shownRegion(widget, layer).isEmpty())
            continue;
        const QRect rect = inWindow(widget, window);
        if (isFramedField(widget) || widget->objectName() == u"alertBox") {
            const QString what = isFramedField(widget) ? QStringLiteral("the field's frame")
                                                       : QStringLiteral("the alert's edge");
            if (std::optional<Fault> fault = edgeFault(image, widget, rect, scale, what))
                found.append(*fault);
        }
        const Kind kind = kindOf(widget);
        // WCAG leaves out what cannot be used now: a disabled control may look faint.
        if (kind == Kind::None || !widget->isEnabled())
            continue;
        QRegion region = shownRegion(widget, layer);
        // A tick box's box is a control of its own beside its words.
        if (const QRect box = indicatorOf(widget, window); !box.isEmpty()) {
            if (std::optional<Fault> fault =
                    graphicFault(image, widget, region & box, box, scale, "the tick box"))
                found.append(*fault);
            region -= box;
        }
        const std::optional<PixelMeasure::Seen> seen =
            PixelMeasure::measure(image, region, rect, scale);
        if (!seen)
            continue;
        const QRect area = region.boundingRect();
        if (night && kind == Kind::Text && luminance(seen->surface) > kLightSurface)
            found.append(
                {nameOf(widget), area,
                 QStringLiteral("text on a light surface %1 at night").arg(seen->surface.name())});
        if (!seen->ink.isValid())
            continue;
        const double ratio = contrast(seen->ink, seen->surface);
        const bool text = kind == Kind::Text;
        const double required = text ? kTextRatio : kGraphicRatio;
        if (ratio < required)
            found.append({nameOf(widget), area,
                          QStringLiteral("%1 %2 on %3: %4 < %5:1")
                              .arg(text ? QStringLiteral("text") : QStringLiteral("graphic"),
                                   seen->ink.name(), seen->surface.name(), ratioText(ratio))
                              .arg(required)});
    }
    return found;
}

QStringList describe(const QList<Fault>& faults)
{
    QStringList lines;
    for (const Fault& fault : faults)
        lines.append(QStringLiteral("%1 at (%2, %3 %4×%5): %6")
                         .arg(fault.what)
                         .arg(fault.area.x())
                         .arg(fault.area.y())
                         .arg(fault.area.width())
                         .arg(fault.area.height())
                         .arg(fault.why));
    return lines;
}

::testing::AssertionResult readsAtNight(QWidget* window)
{
    const QList<Fault> found = faults(window, true);
    if (found.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << describe(found).join(u'\n').toStdString();
}

} // namespace ContrastSweep
