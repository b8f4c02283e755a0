#pragma once

#include "bank/DatabaseManager.h"

#include <memory>

// The query object: made for one bank call, used once and dropped.
class DAO {
public:
    explicit DAO(DatabaseManager& manager = DatabaseManager::currentManager());

    // The queue to run on. A closed manager is reopened first, and a
    // successful reopen makes sure the application's own tables exist.
    std::shared_ptr<DatabaseQueue> databaseQueue();

    static void createTablesNeeded(DatabaseManager& manager);

    // The practice mode a question loader works for.
    int ExamModelType = 0;

protected:
    DatabaseManager& manager() { return m_manager; }

private:
    DatabaseManager& m_manager;
    std::shared_ptr<DatabaseQueue> m_databaseQueue;
};
