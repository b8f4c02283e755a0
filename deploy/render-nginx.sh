#!/usr/bin/env bash
# Fills in deploy/nginx/orvane.conf.in.
# usage: deploy/render-nginx.sh LISTEN CERT KEY PREFIX DATA API_1 API_2 > orvane.conf
#   LISTEN  address:port nginx serves HTTPS on, e.g. 0.0.0.0:443
#   CERT    the server's certificate chain (PEM), KEY its private key
#   PREFIX  a folder nginx may write (pid, logs, temporary files)
#   DATA    the data folder the instances share
#   API_1, API_2  the instances' host:port
set -euo pipefail
if (($# != 7)); then
    echo "usage: $0 LISTEN CERT KEY PREFIX DATA API_1 API_2" >&2
    exit 2
fi
sed -e "s|@LISTEN@|$1|g" -e "s|@CERT@|$2|g" -e "s|@KEY@|$3|g" -e "s|@PREFIX@|$4|g" \
    -e "s|@DATA@|$5|g" -e "s|@API_1@|$6|g" -e "s|@API_2@|$7|g" \
    "$(dirname "$0")/nginx/orvane.conf.in"
