#!/usr/bin/env bash
# Installs the Debian packages Orvane builds, tests and runs with.
# Quick when everything is present: apt is only touched for what is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libsqlcipher-dev sqlcipher libminizip-dev zlib1g-dev libssl-dev
    libcpp-httplib-dev qtkeychain-qt6-dev libboost-dev libpq-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    fonts-wqy-microhei xvfb xauth unzip curl
    clang libclang-rt-14-dev clang-format
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
    echo "missing packages: ${missing[*]}" >&2
    echo "run this script as root (or: sudo apt-get install ${missing[*]})" >&2
    exit 1
fi

echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
