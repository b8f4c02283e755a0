#pragma once

// The typefaces the whole interface is set in: one face for Chinese and
// Latin alike, as a phone's system font is, so that a mixed line keeps one
// baseline; then a face covering the rarer ideographs it lacks (CJK
// Extension A, common in drug names: 苯二氮䓬), so that those are drawn, and
// measured, with a known face rather than whatever the system finds. Call
// once the application object exists.
namespace InterfaceFont {

void apply();

} // namespace InterfaceFont
