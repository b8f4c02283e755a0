#pragma once

#include <QString>

#include <memory>
#include <optional>

// A chapter with the counts one query filled in.
struct CategoryDTO {
    bool bSelect = false;
    QString categoryName;
    QString categoryId;
    std::optional<int> qAmount;       // questions counted; none until counted
    std::optional<int> currentAmount; // questions done, or where study stopped; none until read
    int ydNumber = 0;                 // questions answered
    int cdNumber = 0;                 // of those, answered wrong
};
using CategoryDTOPtr = std::shared_ptr<CategoryDTO>;
