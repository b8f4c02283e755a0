#pragma once

#include <QString>

#include <memory>

// A question type with the number of questions (groups, for shared-stem
// types) a mock paper draws of it.
struct CategoryType {
    QString typeName;
    QString typeId;
    QString number = QStringLiteral("0");
};
using CategoryTypePtr = std::shared_ptr<CategoryType>;
