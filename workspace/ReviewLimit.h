#pragma once

// How many of the questions due one review (错题复习) takes, earliest due
// first; the others wait for the next review. Kept per user, chosen in steps.
struct ReviewLimit {
    static constexpr int kLeast = 50;
    static constexpr int kMost = 1000;
    static constexpr int kStep = 50;
    static constexpr int kDefault = 200;
};
