#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>

// The moment the exam room reads: the system clock, or a clock a test sets.
namespace PrepClock {

QDateTime now();
QDate today();
// An empty source restores the system clock.
void setSource(std::function<QDateTime()> source);

} // namespace PrepClock
