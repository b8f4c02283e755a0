#!/usr/bin/env bash
# Fills in deploy/nginx/orvane.conf.in.
# usage: deploy/render-nginx.sh LISTEN PREFIX DATA API_1 API_2 > orvane.conf
set -euo pipefail
if (($# != 5)); then
    echo "usage: $0 LISTEN PREFIX DATA API_1 API_2" >&2
    exit 2
fi
sed -e "s|@LISTEN@|$1|g" -e "s|@PREFIX@|$2|g" -e "s|@DATA@|$3|g" \
    -e "s|@API_1@|$4|g" -e "s|@API_2@|$5|g" "$(dirname "$0")/nginx/orvane.conf.in"
