#!/usr/bin/env bash
# Installs the Debian packages Orvane builds, tests and runs with.
# Quick when everything is present: apt is only touched for what is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-charts-dev libqt6opengl6-dev libsqlcipher-dev sqlcipher libminizip-dev zlib1g-dev libssl-dev
    libcpp-httplib-dev qtkeychain-qt6-dev libboost-dev libpq-dev
    liborcus-dev libxlsxwriter-dev libreoffice-calc-nogui
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    fonts-wqy-microhei fonts-noto-cjk xvfb xauth unzip curl
    clang libclang-rt-14-dev clang-format
    dpkg-dev desktop-file-utils appstream lintian librsvg2-bin graphviz help2man
)

# The deployment integration test runs a real PostgreSQL and nginx, serving
# TLS with a certificate the openssl command makes; it skips with a message
# when they cannot be installed, so they are not required.
optional=(postgresql nginx-light openssl)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

optional_missing=()
for p in "${optional[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        optional_missing+=("$p")
    fi
done
# nginx-light provides nginx; the full package does too.
if command -v nginx >/dev/null 2>&1; then
    optional_missing=("${optional_missing[@]/nginx-light/}")
fi
read -r -a optional_missing <<<"${optional_missing[*]}"

if ((${#missing[@]} == 0 && ${#optional_missing[@]} == 0)); then
    exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
    if ((${#missing[@]} == 0)); then
        echo "optional packages missing (their tests will skip): ${optional_missing[*]}" >&2
        exit 0
    fi
    echo "missing packages: ${missing[*]}" >&2
    echo "run this script as root (or: sudo apt-get install ${missing[*]})" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
if ((${#missing[@]} > 0)); then
    echo "installing: ${missing[*]}"
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if ((${#optional_missing[@]} > 0)); then
    echo "installing (optional): ${optional_missing[*]}"
    apt-get install -y -q --no-install-recommends "${optional_missing[@]}" ||
        echo "could not install ${optional_missing[*]}: the deployment test will skip" >&2
fi
