#pragma once

#include "bank/DatabaseManager.h"
#include "records/CategoryDTO.h"

#include <QList>

// Walks the chapter tree of the current bank; an empty list of children marks a leaf.
class CategoryModel {
public:
    explicit CategoryModel(DatabaseManager& manager);

    QList<CategoryDTOPtr> firstCategory();
    QList<CategoryDTOPtr> getChild(const QString& chapterId);

private:
    DatabaseManager& m_manager;
};
