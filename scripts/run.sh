#!/usr/bin/env bash
# Installs what is missing, builds, starts orvane-server on 127.0.0.1 with a
# throwaway data folder and opens the application pointed at it. Without a
# display the window opens under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVANE_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target orvane orvane-server

scratch=$(mktemp -d)
server_pid=""
cleanup() {
    [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
trap "exit 130" INT TERM

"$build/server/orvane-server" --listen 127.0.0.1:0 --data "$scratch/service" >"$scratch/server.out" &
server_pid=$!
for _ in $(seq 50); do
    [[ -s $scratch/server.out ]] && break
    sleep 0.1
done
url=$(sed -n 's/^listening on //p' "$scratch/server.out")
if [[ -z $url ]]; then
    echo "orvane-server did not start" >&2
    exit 1
fi
echo "service: $url (data in $scratch/service)"

export ORVANE_ACCOUNT_URL=$url
export ORVANE_CATALOGUE_URL=$url
export ORVANE_HOME=$scratch/home

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "no display found: running the window under Xvfb"
    xvfb-run -a "$build/app/orvane" "$@"
else
    "$build/app/orvane" "$@"
fi
