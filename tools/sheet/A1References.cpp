/*
 * Turns A1-style references from the workbook reader into 0-based addresses, and ranges into pairs
 * of them. Any sheet name before the last "!" is dropped, and the sheet is always reported as 0.
 */
#include "tools/sheet/A1References.h"

#include <orcus/exception.hpp>

#include <string>

orcus::spreadsheet::src_address_t A1References::resolve_address(std::string_view address)
{
    if (const size_t bang = address.rfind('!'); bang != std::string_view::npos)
        address.remove_prefix(bang + 1);
    orcus::spreadsheet::col_t column = 0;
    orcus::spreadsheet::row_t row = 0;
    size_t i = 0;
    const auto skipDollar = [&] {
        if (i < address.size() && address[i] == '$')
            ++i;
    };
    skipDollar();
    const size_t letters = i;
    // Reads up to three capital letters in base 26 with digits 1 to 26, so "AB" gives 1*26+2 = 28
    // and becomes column 27 after the final minus one.
    for (; i < address.size() && address[i] >= 'A' && address[i] <= 'Z' && i - letters < 3; ++i)
        column = column * 26 + (address[i] - 'A' + 1);
    skipDollar();
    const size_t digits = i;
    for (; i < address.size() && address[i] >= '0' && address[i] <= '9' && i - digits < 7; ++i)
        row = row * 10 + (address[i] - '0');
    // This rejects text with no letters or no digits, anything left over (a lower-case letter, a
    // fourth letter, an eighth digit) and row 0 as in "A0".
    if (i == letters || digits == i || i != address.size() || column == 0 || row == 0)
        throw orcus::invalid_arg_error("not a cell reference: " + std::string(address));
    return {0, row - 1, column - 1};
}

orcus::spreadsheet::src_range_t A1References::resolve_range(std::string_view range)
{
    const size_t colon = range.find(':');
    if (colon == std::string_view::npos) {
        const auto cell = resolve_address(range);
        return {cell, cell};
    }
    // Only the first colon splits the range, so a second colon stays in the right half and that
    // address is rejected.
    return {resolve_address(range.substr(0, colon)), resolve_address(range.substr(colon + 1))};
}
