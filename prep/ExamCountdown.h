#pragma once

#include <QDate>
#include <QString>

#include <optional>

// The line that counts the days to a subject's exam.
namespace ExamCountdown {

// What the home title and the 备考 page show for an exam on examDay, seen on
// today: the days left, a wish on the day itself, nothing once it is past.
// Nothing as well when no date is set (see invitation()).
QString daysLeft(const std::optional<QDate>& examDay, const QDate& today);

// The 备考 page's line while no date is set.
QString invitation();

} // namespace ExamCountdown
