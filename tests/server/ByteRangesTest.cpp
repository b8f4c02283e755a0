#include "server/ByteRanges.h"

#include <gtest/gtest.h>

namespace {

using Kind = RangeAnswer::Kind;
constexpr quint64 kSize = 35900;
const char kTag[] = "\"abc\"";

struct RangeCase {
    const char* name;
    const char* range;
    const char* ifRange;
    Kind kind;
    quint64 first;
    quint64 length;
};

void PrintTo(const RangeCase& c, std::ostream* out)
{
    *out << c.name << " (Range: " << c.range << ", If-Range: " << c.ifRange << ")";
}

class ByteRangesTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ByteRangesTest, AnswersAsTheFileAllows)
{
    const RangeCase& c = GetParam();
    const RangeAnswer answer = answerRange(c.range, c.ifRange, kSize, kTag);
    EXPECT_EQ(answer.kind, c.kind) << c.name;
    if (c.kind != Kind::Unsatisfiable) {
        EXPECT_EQ(answer.first, c.first) << c.name;
        EXPECT_EQ(answer.length, c.length) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ByteRangesTest,
    ::testing::Values(
        RangeCase{"no_range", "", "", Kind::Whole, 0, kSize},
        RangeCase{"end_past_the_file_is_clamped", "bytes=35000-99999", "", Kind::Partial, 35000,
                  900},
        RangeCase{"open_end", "bytes=100-", "", Kind::Partial, 100, kSize - 100},
        RangeCase{"exact", "bytes=0-0", "", Kind::Partial, 0, 1},
        RangeCase{"suffix", "bytes=-500", "", Kind::Partial, kSize - 500, 500},
        RangeCase{"suffix_longer_than_the_file", "bytes=-99999", "", Kind::Partial, 0, kSize},
        RangeCase{"huge_end", "bytes=10-18446744073709551615999", "", Kind::Partial, 10,
                  kSize - 10},
        RangeCase{"start_past_the_end", "bytes=35900-", "", Kind::Unsatisfiable, 0, 0},
        RangeCase{"empty_suffix", "bytes=-0", "", Kind::Unsatisfiable, 0, 0},
        RangeCase{"several_ranges_get_the_whole_file", "bytes=0-10,20-30", "", Kind::Whole, 0,
                  kSize},
        RangeCase{"end_before_start_is_ignored", "bytes=50-10", "", Kind::Whole, 0, kSize},
        RangeCase{"other_unit_is_ignored", "items=0-5", "", Kind::Whole, 0, kSize},
        RangeCase{"garbage_is_ignored", "bytes=x-y", "", Kind::Whole, 0, kSize},
        RangeCase{"matching_tag", "bytes=100-", "\"abc\"", Kind::Partial, 100, kSize - 100},
        RangeCase{"a_date_cannot_tell_two_files_of_one_second_apart", "bytes=100-",
                  "Sun, 13 Dec 2026 06:00:00 GMT", Kind::Whole, 0, kSize},
        RangeCase{"changed_file_starts_again", "bytes=100-", "\"old\"", Kind::Whole, 0, kSize}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST(ByteRangesEmptyFile, NothingToServeInPart)
{
    EXPECT_EQ(answerRange("bytes=0-", "", 0, kTag).kind, Kind::Unsatisfiable);
    EXPECT_EQ(answerRange("bytes=-5", "", 0, kTag).kind, Kind::Unsatisfiable);
    EXPECT_EQ(answerRange("", "", 0, kTag).kind, Kind::Whole);
}

} // namespace
