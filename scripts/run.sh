#!/usr/bin/env bash
# Installs what is missing, builds, publishes the demo bank as three subjects
# of two professions, starts orvane-server on 127.0.0.1 with that throwaway
# data folder and opens the application pointed at it. Without a display the
# window opens under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVANE_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target orvane orvane-server orvane-bank

scratch=$(mktemp -d)
server_pid=""
cleanup() {
    [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
trap "exit 130" INT TERM

bank="$build/tools/orvane-bank"
"$bank" build "$root/demo/bank" "$scratch/demo.zip" >/dev/null
publish() { "$bank" publish "$scratch/demo.zip" --data "$scratch/service" --dir1 demo --ver 1 "$@"; }
publish --profession 中医 --icon zhongyi --subject 中医执业医师 --dir2 zyys
publish --profession 中医 --icon zhongyi --subject 中医执业助理医师 --dir2 zyzl
publish --profession 中西医结合 --icon zhongxiyi --subject 中西医结合执业医师 --dir2 zxyys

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
