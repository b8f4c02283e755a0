#pragma once

#include <QString>

#include <memory>

// A chapter with the counts one query filled in.
struct CategoryDTO {
    bool bSelect = false;
    QString categoryName;
    QString categoryId;
    QString qAmount = QStringLiteral("");
    QString currentAmount = QStringLiteral("");
    QString ydNumber = QStringLiteral("0");
    QString cdNumber = QStringLiteral("0");
};
using CategoryDTOPtr = std::shared_ptr<CategoryDTO>;
