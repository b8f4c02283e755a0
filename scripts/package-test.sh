#!/usr/bin/env bash
# Makes the Debian packages in a build folder that is already built, and
# checks them: the files each one holds, its control fields, the desktop entry,
# the AppStream metadata and lintian. Then unpacks both into a scratch root and
# runs what they installed: the bank tool publishes the demo bank, the service
# starts with its unit's command line and its default settings and serves the
# catalogue, and the application comes up under Xvfb to its first paint.
# Last, dpkg installs, upgrades, removes and purges orvane-server
# (scripts/package-lifecycle.sh), which needs root.
# usage: scripts/package-test.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-${ORVANE_BUILD_DIR:-$root/build}}" && pwd)
app_id=org.orvane.Orvane

scratch=$(mktemp -d)
server_pid=""
cleanup() {
    if [[ -n $server_pid ]]; then
        kill "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "package-test: $*" >&2
    exit 1
}

# Seconds each step takes, printed at the end.
timings=()
step_start=$(date +%s.%N)
lap() {
    local now
    now=$(date +%s.%N)
    timings+=("$(awk -v a="$step_start" -v b="$now" -v name="$1" 'BEGIN { printf "%s %.1f s", name, b - a }')")
    step_start=$now
}
total_start=$step_start

# --- build the packages ------------------------------------------------------

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
app_deb=$build/orvane_${version}_${arch}.deb
server_deb=$build/orvane-server_${version}_${arch}.deb
rm -f "$app_deb" "$server_deb"
(cd "$build" && cpack -G DEB >"$scratch/cpack.log" 2>&1) || {
    cat "$scratch/cpack.log"
    fail "cpack failed"
}
[[ -f $app_deb && -f $server_deb ]] || fail "cpack did not make $app_deb and $server_deb"
lap cpack

# --- what each package holds -------------------------------------------------

# Fails unless the package lists every one of the paths, and none of the
# paths after "--not".
expect_contents() {
    local deb=$1 listing present=1
    shift
    listing=$(dpkg-deb --contents "$deb" | awk '{print $6}')
    for path in "$@"; do
        if [[ $path == --not ]]; then
            present=0
            continue
        fi
        if grep -qxF "./$path" <<<"$listing"; then
            ((present)) || fail "$(basename "$deb") holds $path"
        else
            ((!present)) || fail "$(basename "$deb") lacks $path"
        fi
    done
}
icons=()
for size in 48 64 128 256 512; do
    icons+=("usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
man=usr/share/man/man1
expect_contents "$app_deb" usr/bin/orvane usr/bin/orvane-bank \
    "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml" \
    "${icons[@]}" "usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    etc/orvane/orvane.conf usr/share/doc/orvane/copyright usr/share/doc/orvane/changelog.gz \
    $man/orvane.1.gz $man/orvane-bank.1.gz \
    --not usr/bin/orvane-server $man/orvane-server.1.gz
expect_contents "$server_deb" usr/bin/orvane-server usr/lib/systemd/system/orvane-server.service \
    etc/orvane/orvane-server.conf usr/share/doc/orvane-server/copyright \
    usr/share/doc/orvane-server/changelog.gz usr/share/orvane-server/nginx/orvane.conf.in \
    $man/orvane-server.1.gz \
    --not usr/bin/orvane usr/bin/orvane-bank $man/orvane.1.gz

# Fails unless control field `field` of the package holds every text given.
expect_field() {
    local deb=$1 field=$2 value
    shift 2
    value=$(dpkg-deb --field "$deb" "$field")
    for text in "$@"; do
        [[ $value == *"$text"* ]] || fail "$(basename "$deb"): $field lacks \"$text\": $value"
    done
}
expect_field "$app_deb" Depends libqt6core6 libqt6widgets6 libqt6charts6 libqt6keychain1 \
    libsqlcipher0 libminizip1 qt6-qpa-plugins fonts-noto-cjk
expect_field "$app_deb" Recommends "fcitx5-frontend-qt6 | ibus"
expect_field "$server_deb" Depends libqt6core6 libsqlcipher0 libpq5
expect_field "$server_deb" Suggests nginx postgresql
[[ $(dpkg-deb --info "$app_deb" conffiles) == /etc/orvane/orvane.conf ]] ||
    fail "orvane: /etc/orvane/orvane.conf is not its one conffile"
[[ $(dpkg-deb --info "$server_deb" conffiles) == /etc/orvane/orvane-server.conf ]] ||
    fail "orvane-server: /etc/orvane/orvane-server.conf is not its one conffile"
for script in postinst prerm postrm; do
    dpkg-deb --info "$server_deb" "$script" | grep -q deb-systemd- ||
        fail "orvane-server: its $script does not hand the unit to deb-systemd-helper"
done

installed=$scratch/root
dpkg-deb -x "$app_deb" "$installed"
dpkg-deb -x "$server_deb" "$installed"

# Each PNG icon is as large as the folder it is in says (width and height are
# the big-endian words at bytes 16 and 20).
for size in 48 64 128 256 512; do
    read -r -a header <<<"$(od -An -tu1 -j16 -N8 "$installed/${icons[0]/48x48/${size}x${size}}")"
    width=$(((header[0] << 24) | (header[1] << 16) | (header[2] << 8) | header[3]))
    height=$(((header[4] << 24) | (header[5] << 16) | (header[6] << 8) | header[7]))
    ((width == size && height == size)) || fail "the ${size}x$size icon is ${width}x$height"
done
lap contents

# --- metadata and lintian ----------------------------------------------------

desktop-file-validate "$installed/usr/share/applications/$app_id.desktop" ||
    fail "desktop-file-validate"
appstreamcli validate --no-net "$installed/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "appstreamcli validate"
# An address that leads nowhere is left out, not shipped.
! grep -q '\.example\b' "$installed/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the AppStream metadata names a placeholder address"
for deb in "$app_deb" "$server_deb"; do
    [[ $(dpkg-deb --field "$deb" Homepage) != *.example* ]] ||
        fail "$(basename "$deb") names a placeholder home page"
done
lap metadata

# Errors and warnings fail the test, and so does any hardening tag (lintian
# reports a missing bind-now or fortification only as information). No tag
# is suppressed.
if ! lintian --fail-on error,warning --display-info "$app_deb" "$server_deb" \
    >"$scratch/lintian.log" 2>&1; then
    cat "$scratch/lintian.log"
    fail "lintian reports errors or warnings"
fi
if grep -E '^[EWI]: .*hardening-' "$scratch/lintian.log"; then
    fail "lintian finds programs without the hardening flags"
fi
lap lintian

# --- the service and the bank tool, as installed -------------------------------

bank=$installed/usr/bin/orvane-bank
state=$scratch/state
"$bank" build "$root/demo/bank" "$scratch/demo.zip" >/dev/null
"$bank" publish "$scratch/demo.zip" --data "$state" --profession 中医 --icon zhongyi \
    --subject 中医执业医师 --dir1 demo --dir2 zyys --ver 1 >/dev/null

# The unit's command line with the default settings, except for a free port
# in place of the listening one.
unit=$installed/usr/lib/systemd/system/orvane-server.service
settings=$installed/etc/orvane/orvane-server.conf
read -r -a command_line <<<"$(sed -n 's/^ExecStart=//p' "$unit")"
[[ ${command_line[0]} == /usr/bin/orvane-server ]] ||
    fail "the unit starts ${command_line[0]}, not /usr/bin/orvane-server"
listen=$(sed -n 's/^ORVANE_LISTEN=//p' "$settings")
[[ $listen == 127.0.0.1:8080 ]] || fail "the service listens on $listen by default"
read -r -a options <<<"$(sed -n 's/^ORVANE_SERVER_OPTIONS=//p' "$settings")"
arguments=()
# shellcheck disable=SC2016 # the unit's variables, as written in it
for word in "${command_line[@]:1}"; do
    case $word in
    '${ORVANE_LISTEN}') arguments+=(127.0.0.1:0) ;;
    '${STATE_DIRECTORY}') arguments+=("$state") ;;
    '$ORVANE_SERVER_OPTIONS') arguments+=("${options[@]}") ;;
    *'$'*) fail "the unit names $word, which this test does not fill in" ;;
    *) arguments+=("$word") ;;
    esac
done
"$installed${command_line[0]}" "${arguments[@]}" >"$scratch/server.out" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
    grep -q '^listening on ' "$scratch/server.out" && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
done
url=$(sed -n 's/^listening on //p' "$scratch/server.out")
[[ -n $url ]] || fail "the installed orvane-server did not start: $(cat "$scratch/server.out")"
curl -fsS "$url/mobi/verData.php" | grep -q 中医执业医师 ||
    fail "the installed service does not list the published subject"
kill "$server_pid"
wait "$server_pid" || true
server_pid=""
lap service

# --- the application, as installed, on a real X server -----------------------

mkdir -m 0700 "$scratch/runtime"
if ! env -u QT_QPA_PLATFORM -u DBUS_SESSION_BUS_ADDRESS \
    ORVANE_HOME="$scratch/home" ORVANE_CONFIG="$scratch/home/orvane.conf" \
    ORVANE_SYSTEM_CONFIG="$installed/etc/orvane/orvane.conf" XDG_RUNTIME_DIR="$scratch/runtime" \
    timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$installed/usr/bin/orvane" -platform xcb --exit-after-first-paint \
    >"$scratch/app.out" 2>&1; then
    cat "$scratch/app.out"
    fail "the installed application did not run to its first paint"
fi
grep -q '^first-paint-ns ' "$scratch/app.out" || fail "no first paint: $(cat "$scratch/app.out")"
# The first start measured the 1024-point screen: 568 × 1.25 = 710 fits in 80 % of it, 1.5 does not.
grep -qx 'scalePercent=125' "$scratch/home/Library/Preferences/orvane.ini" ||
    fail "the first start did not keep the interface scale that fits the screen"
lap application

# --- orvane-server's life under dpkg and systemd ------------------------------

"$root/scripts/package-lifecycle.sh" "$server_deb" || fail "the orvane-server lifecycle"
lap lifecycle

total=$(awk -v a="$total_start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
summary=$(printf '%s, ' "${timings[@]}")
echo "packages: $(basename "$app_deb") and $(basename "$server_deb") checked in $total s (${summary%, })"
