#include "bank/DAO.h"

DAO::DAO(DatabaseManager& manager) : m_manager(manager), m_databaseQueue(manager.databaseQueue())
{
}

std::shared_ptr<DatabaseQueue> DAO::databaseQueue()
{
    if (!m_manager.isDatabaseOpened()) {
        m_manager.openDataBase();
        m_databaseQueue = m_manager.databaseQueue();
        if (m_databaseQueue)
            createTablesNeeded(m_manager);
    }
    return m_databaseQueue;
}

void DAO::createTablesNeeded(DatabaseManager& manager)
{
    const std::shared_ptr<DatabaseQueue> queue = manager.databaseQueue();
    if (!queue)
        return;
    queue->runInTransaction([](SqlConnection& connection, bool&) {
        connection.executeUpdate(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS userinfo (userid INTEGER PRIMARY KEY NOT NULL,username "
            "TEXT NOT NULL,age integer NOT NULL,marray bit(1) NOT NULL)"));
    });
}
