#include "prep/screens/ChoiceButton.h"

#include "shell/Theme.h"

#include <QPushButton>

namespace ChoiceButton {

void show(QPushButton* button, bool chosen, const Palette& colours)
{
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 6px; }")
            .arg(Theme::css(chosen ? colours.action : colours.background),
                 Theme::css(chosen ? colours.buttonTitle : colours.bodyText),
                 Theme::css(colours.action)));
    button->setAccessibleDescription(chosen ? QStringLiteral("已选择") : QString());
}

} // namespace ChoiceButton
