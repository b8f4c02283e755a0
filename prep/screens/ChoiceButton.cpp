#include "prep/screens/ChoiceButton.h"

#include "shell/Theme.h"

#include <QPushButton>

namespace ChoiceButton {

void show(QPushButton* button, bool chosen, const Palette& colours)
{
    // The window's focus ring is the one sign of the keys: no dotted
    // rectangle of the style's inside the button besides.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 6px; outline: none; }")
            .arg(Theme::css(chosen ? colours.action : colours.background),
                 Theme::css(chosen ? colours.buttonTitle : colours.bodyText),
                 Theme::css(colours.action)));
    button->setAccessibleDescription(chosen ? QStringLiteral("已选择") : QString());
}

} // namespace ChoiceButton
