#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The wall clock of one timed paper: it runs from the start whatever the
// screen does, so a paper left or reopened later has the time the clock says.
class ExamTimer {
public:
    static constexpr int kUrgentSeconds = 5 * 60;

    ExamTimer(const QDateTime& started, int limitSeconds);

    QDateTime started() const { return m_started; }
    int limit() const { return m_limit; }
    // Seconds left at now, never below zero.
    int remaining(const QDateTime& now) const;
    // Seconds taken at now, never above the limit.
    int used(const QDateTime& now) const;
    bool expired(const QDateTime& now) const { return remaining(now) == 0; }

    // True the first time only: a paper is handed in once.
    bool takeHandIn();

    // "mm:ss" (minutes may run past 99).
    static QString text(int seconds);
    // Under five minutes the countdown turns red.
    static bool urgent(int seconds) { return seconds < kUrgentSeconds; }
    // The notice (in minutes left: 15 or 5) the clock passed going from
    // before to after seconds left; the nearer one when it passed both.
    static std::optional<int> noticePassed(int before, int after);

private:
    QDateTime m_started;
    int m_limit;
    bool m_handedIn = false;
};
