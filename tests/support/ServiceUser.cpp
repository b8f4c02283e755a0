/*
 * Picks the user a child server runs as. Outside root nothing changes; as root, the first listed
 * user that exists is taken. takeOver chowns a folder to that user, and childSetup returns a
 * function run in the child before exec that sets a parent-death signal and drops to that group
 * and user.
 */
#include "tests/support/ServiceUser.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>

#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

std::optional<ServiceUser> ServiceUser::forServers(std::initializer_list<const char*> names)
{
    ServiceUser user;
    if (::geteuid() != 0)
        return user;
    for (const char* name : names) {
        if (const passwd* entry = ::getpwnam(name)) {
            user.m_uid = entry->pw_uid;
            user.m_gid = entry->pw_gid;
            user.m_switch = true;
            return user;
        }
    }
    // Root with none of the named users: no value, so the caller reports it.
    return std::nullopt;
}

bool ServiceUser::takeOver(const QString& folder) const
{
    return !m_switch || ::chown(QFile::encodeName(folder).constData(), m_uid, m_gid) == 0;
}

std::function<void()> ServiceUser::childSetup(int deathSignal) const
{
    return [deathSignal, uid = m_uid, gid = m_gid, change = m_switch] {
        if (deathSignal != 0)
            ::prctl(PR_SET_PDEATHSIG, deathSignal);
        // Supplementary groups are cleared first; a failed switch ends the child with 127 instead
        // of running on as root.
        if (change && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(127);
    };
}

int freeLocalPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // The probe closes on return, so the port is free again but not held.
    return probe.serverPort();
}
