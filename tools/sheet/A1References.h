#pragma once

#include <orcus/spreadsheet/import_interface.hpp>

// Reads cell references in A1 notation ("B12", "$A$1", "A1:C3", with or
// without a sheet name before "!"), as the xlsx reader hands them over for
// merged ranges and the like.
class A1References : public orcus::spreadsheet::iface::import_reference_resolver {
public:
    orcus::spreadsheet::src_address_t resolve_address(std::string_view address) override;
    orcus::spreadsheet::src_range_t resolve_range(std::string_view range) override;
};
