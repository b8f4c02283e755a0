#pragma once

#include "bank/DatabaseManager.h"
#include "tools/BankContent.h"
#include "tools/BankSchema.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Small banks written for a test, as real encrypted database files.
namespace TestBank {

QByteArray passphrase();

// Writes content to a new database at path with the bank passphrase; fails the test otherwise.
void write(const BankContent& content, const QString& path, const BankSchema::Layout& layout = {});

// The bank flavours every query must serve: our INTEGER columns, and
// publishers' banks with undeclared or TEXT columns holding text, without indexes.
struct Flavour {
    const char* name;
    BankSchema::Layout layout;
};
const std::vector<Flavour>& flavours();
void PrintTo(const Flavour& flavour, std::ostream* out);
std::string flavourName(const ::testing::TestParamInfo<Flavour>& info);

// A few rows to build on: two chapters under one parent, a single-choice
// group, a shared-stem group of three, type names and a guide section.
BankContent small();

// Builds bank rows in a few calls; every question gets options A, B and C.
class Builder {
public:
    Builder();
    Builder& chapter(int id, const QString& name, int parent = 0, int ord = 0);
    Builder& group(int id, int chapterId, int typeId, const QString& stem = {});
    Builder& question(int id, int groupId, const QString& text,
                      const QString& answer = QStringLiteral("A"), int ord = 0);
    Builder& guide(const QString& title, const QString& content);
    BankContent content;
};

} // namespace TestBank

// A test with a bank file in a temporary folder and a manager opened on it.
class BankTest : public ::testing::Test {
protected:
    void openBank(const BankContent& content, const BankSchema::Layout& layout = {});
    // Runs one statement on the bank; the value of the first column of the first row.
    QString exec(const QString& sql);

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<DatabaseManager> m_manager;
};
