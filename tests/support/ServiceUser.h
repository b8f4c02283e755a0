#pragma once

#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>

// For tests that start servers which refuse to run as root (PostgreSQL) or
// drop privileges on their own (nginx): when the tests run as root, the
// server runs as an unprivileged user; otherwise as the tests' own user.
class ServiceUser {
public:
    // The first of the named users that exists when running as root, the
    // current user otherwise; nothing when root and none of them exists.
    static std::optional<ServiceUser> forServers(std::initializer_list<const char*> names);

    // Gives the folder to the user (nothing to do when it is the current one).
    bool takeOver(const QString& folder) const;
    // A QProcess child modifier: with deathSignal non-zero the child gets it
    // when the tests end, then it becomes the user.
    std::function<void()> childSetup(int deathSignal = 0) const;

private:
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    bool m_switch = false;
};

// A TCP port on 127.0.0.1 that was free a moment ago.
int freeLocalPort();
