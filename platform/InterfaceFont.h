#pragma once

// The typeface the whole interface is set in: one face for Chinese and Latin
// alike, as a phone's system font is, so that a mixed line keeps one
// baseline and drawing never has to search for a fallback face (which costs
// the first window a millisecond). Call once the application object exists.
namespace InterfaceFont {

void apply();

} // namespace InterfaceFont
