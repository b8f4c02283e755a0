#include "server/ByteRanges.h"

#include <charconv>
#include <limits>
#include <optional>

namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Digits only; a number too large for 64 bits reads as the largest one.
std::optional<quint64> number(std::string_view digits)
{
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    quint64 value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range)
        return std::numeric_limits<quint64>::max();
    return end == digits.data() + digits.size() ? std::optional<quint64>(value) : std::nullopt;
}

} // namespace

RangeAnswer answerRange(std::string_view range, std::string_view ifRange, quint64 size,
                        std::string_view entityTag)
{
    const RangeAnswer whole{RangeAnswer::Kind::Whole, 0, size};
    const RangeAnswer unsatisfiable{RangeAnswer::Kind::Unsatisfiable, 0, 0};
    range = trimmed(range);
    if (range.empty())
        return whole;
    // A part of something else would be spliced onto the client's bytes. Only
    // the entity tag tells files apart: two publications within one second
    // carry the same date.
    ifRange = trimmed(ifRange);
    if (!ifRange.empty() && ifRange != entityTag)
        return whole;
    constexpr std::string_view kUnit = "bytes=";
    if (!range.starts_with(kUnit))
        return whole;
    const std::string_view rangeSet = trimmed(range.substr(kUnit.size()));
    if (rangeSet.find(',') != std::string_view::npos)
        return whole;
    const std::size_t dash = rangeSet.find('-');
    if (dash == std::string_view::npos)
        return whole;
    const std::string_view firstText = trimmed(rangeSet.substr(0, dash));
    const std::string_view lastText = trimmed(rangeSet.substr(dash + 1));

    if (firstText.empty()) { // the last n bytes
        const std::optional<quint64> suffix = number(lastText);
        if (!suffix)
            return whole;
        if (*suffix == 0 || size == 0)
            return unsatisfiable;
        const quint64 length = std::min(*suffix, size);
        return {RangeAnswer::Kind::Partial, size - length, length};
    }
    const std::optional<quint64> first = number(firstText);
    if (!first)
        return whole;
    quint64 last = std::numeric_limits<quint64>::max();
    if (!lastText.empty()) {
        const std::optional<quint64> parsed = number(lastText);
        if (!parsed || *parsed < *first)
            return whole;
        last = *parsed;
    }
    if (*first >= size)
        return unsatisfiable;
    last = std::min(last, size - 1);
    return {RangeAnswer::Kind::Partial, *first, last - *first + 1};
}
