#pragma once

class QPushButton;
struct Palette;

// A button of a one-of-several choice (a unit, a paper): the chosen one is
// filled in the action colour, the others outlined, and a screen reader hears
// which is chosen.
namespace ChoiceButton {

void show(QPushButton* button, bool chosen, const Palette& colours);

} // namespace ChoiceButton
