#!/usr/bin/env bash
# Installs, upgrades, removes and purges the orvane-server package with dpkg,
# as on a machine that runs systemd, and checks what its maintainer scripts
# asked of systemd at each step and what state each step leaves behind.
#
# dpkg runs in a mount namespace of its own, whose /usr, /etc, /var and /run
# are overlays on the real ones and vanish with it; /run/systemd/system is
# there, so the scripts take the machine for a systemd one, and systemctl is
# a stand-in that records its calls. dpkg, the maintainer scripts,
# deb-systemd-helper and deb-systemd-invoke are the real ones.
# usage (as root): scripts/package-lifecycle.sh ORVANE_SERVER_DEB
set -euo pipefail

fail() {
    echo "package-lifecycle: $*" >&2
    exit 1
}

unit=orvane-server.service

# --- inside the namespace ----------------------------------------------------

# The calls the stand-in recorded since the last look, one a line.
take_calls() {
    cat "$calls"
    : >"$calls"
}

# Fails unless the step's calls are exactly the expected lines, in order.
expect_calls() {
    local step=$1 recorded
    shift
    recorded=$(take_calls)
    [[ $recorded == "$(printf '%s\n' "$@" | sed '/^$/d')" ]] ||
        fail "$step: systemctl was called as
${recorded:-(not at all)}
expected:
$(printf '%s\n' "$@")"
}

expect_status() {
    local status
    status=$(dpkg-query -W -f='${db:Status-Abbrev}' orvane-server 2>/dev/null || true)
    [[ ${status% } == "$1" ]] || fail "$2: dpkg status of orvane-server is '$status', expected '$1'"
}

inside() {
    local old_deb=$1 new_deb=$2 overlays=$3
    mount -t tmpfs orvane-lifecycle "$overlays"
    for dir in usr etc var run; do
        mkdir -p "$overlays/$dir/upper" "$overlays/$dir/work"
        mount -t overlay overlay \
            -o "lowerdir=/$dir,upperdir=$overlays/$dir/upper,workdir=$overlays/$dir/work" "/$dir"
    done
    mkdir -p /run/systemd/system
    # An image's policy-rc.d may forbid every action; a real machine has none.
    rm -f /usr/sbin/policy-rc.d
    cat >/usr/bin/systemctl <<STANDIN
#!/bin/sh
# Stand-in for systemctl: records the call; the units are disabled and stopped.
echo "\$*" >>"$calls"
case " \$* " in
*" is-enabled "*) echo disabled; exit 1 ;;
*" is-active "*) exit 3 ;;
esac
exit 0
STANDIN
    chmod 0755 /usr/bin/systemctl

    local state=/var/lib/private/orvane wants=/etc/systemd/system/multi-user.target.wants
    dpkg --force-depends -i "$old_deb" >/dev/null
    expect_status ii "install"
    expect_calls install "--system daemon-reload"
    [[ -f /usr/lib/systemd/system/$unit ]] || fail "install: no unit file"
    [[ ! -e $wants/$unit ]] || fail "install: the unit was enabled"

    # The running service made its state; the administrator enabled it.
    mkdir -p "$state/banks"
    echo accounts >"$state/accounts.db"
    ln -s private/orvane /var/lib/orvane
    mkdir -p "$wants"
    ln -s "/usr/lib/systemd/system/$unit" "$wants/$unit"

    dpkg --force-depends -i "$new_deb" >/dev/null
    expect_status ii "upgrade"
    expect_calls upgrade "--system daemon-reload" "try-restart $unit"
    [[ -L $wants/$unit ]] || fail "upgrade: the unit is no longer enabled"

    dpkg --force-depends -r orvane-server >/dev/null
    expect_status rc "remove"
    # deb-systemd-helper masks the unit while its file is gone, and reloads.
    expect_calls remove "stop $unit" "--system daemon-reload" daemon-reload
    [[ $(readlink "/etc/systemd/system/$unit") == /dev/null ]] || fail "remove: the unit is not masked"
    [[ ! -e /usr/bin/orvane-server ]] || fail "remove: the program is still there"
    [[ -f $state/accounts.db && -L /var/lib/orvane ]] || fail "remove: the service's state is gone"
    [[ -f /etc/orvane/orvane-server.conf ]] || fail "remove: the settings are gone"

    dpkg --force-depends -P orvane-server >/dev/null
    expect_status "" "purge"
    # deb-systemd-helper forgets the unit and lifts the mask, reloading each time.
    expect_calls purge daemon-reload daemon-reload
    [[ ! -L /etc/systemd/system/$unit ]] || fail "purge: the unit is still masked"
    [[ ! -e $state && ! -e /var/lib/orvane && ! -L /var/lib/orvane ]] ||
        fail "purge: the service's state is still there"
    [[ ! -e /etc/orvane/orvane-server.conf ]] || fail "purge: the settings are still there"
    [[ ! -e /var/lib/systemd/deb-systemd-helper-enabled/$unit.dsh-also ]] ||
        fail "purge: deb-systemd-helper still keeps the unit's state"
    echo "orvane-server: install, upgrade, remove and purge checked"
}

if [[ ${1:-} == --inside ]]; then
    calls=$2
    shift 2
    inside "$@"
    exit
fi

# --- outside: the two versions, then the namespace ----------------------------

(($# == 1)) || fail "usage: $0 ORVANE_SERVER_DEB"
deb=$(realpath "$1")
[[ $(id -u) == 0 ]] || fail "dpkg and the mounts need root"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The version upgraded from: the same package one release earlier.
version=$(dpkg-deb --field "$deb" Version)
dpkg-deb -R "$deb" "$scratch/old"
sed -i "s/^Version: .*/Version: $version~earlier/" "$scratch/old/DEBIAN/control"
dpkg-deb --root-owner-group -b "$scratch/old" "$scratch/old.deb" >/dev/null
mkdir "$scratch/overlays"
: >"$scratch/calls"

unshare --mount --propagation private \
    "$(realpath "$0")" --inside "$scratch/calls" "$scratch/old.deb" "$deb" "$scratch/overlays"
