/*
 * Reads chapter lists through a DAO built for each call on the shared manager; top-level chapters
 * are those whose parent id is "0".
 */
#include "bank/CategoryModel.h"

#include "bank/DAO.h"

CategoryModel::CategoryModel(DatabaseManager& manager) : m_manager(manager) {}

QList<CategoryDTOPtr> CategoryModel::firstCategory()
{
    return getChild(QStringLiteral("0"));
}

QList<CategoryDTOPtr> CategoryModel::getChild(const QString& chapterId)
{
    return DAO(m_manager).getCategoryWithID(chapterId);
}
