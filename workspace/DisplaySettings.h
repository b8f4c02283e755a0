#pragma once

// How question screens are drawn for one user: the font size of question
// texts and night mode. A user who never chose keeps the defaults.
struct DisplaySettings {
    static constexpr int kMinFontSize = 10;
    static constexpr int kMaxFontSize = 20;
    static constexpr int kDefaultFontSize = 14;

    int fontSize = kDefaultFontSize;
    bool nightOn = false;

    friend bool operator==(const DisplaySettings&, const DisplaySettings&) = default;
};
