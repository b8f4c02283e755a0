#pragma once

#include <QString>

#include <variant>
#include <vector>

// A statement argument: text is bound as text, integers as integers, and a
// null QString (an absent text) as NULL.
using SqlValue = std::variant<QString, qint64>;
using SqlArguments = std::vector<SqlValue>;
