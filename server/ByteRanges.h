#pragma once

#include <QtGlobal>

#include <string_view>

// How to answer a GET with a "Range" header (and maybe "If-Range") for a
// file of a known size and validators. One range is served as asked, its end
// clamped to the file; several ranges, a malformed header or an "If-Range"
// that is not the file's entity tag (a date included) get the whole file.
struct RangeAnswer {
    enum class Kind { Whole, Partial, Unsatisfiable };
    Kind kind = Kind::Whole;
    quint64 first = 0;
    quint64 length = 0;
};

RangeAnswer answerRange(std::string_view range, std::string_view ifRange, quint64 size,
                        std::string_view entityTag);
