#!/bin/bash
# Installs the Debian packages a command needs that are not installed yet
# (apt-get install -y; nothing to do when all are there): those of
# scripts/debian-packages.txt, which the main command needs, and with
# --tests also those of scripts/debian-packages-tests.txt, which only the
# test command needs.
#
#   scripts/deps.sh [--tests]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$here/debian-packages.txt")
[ "${1:-}" = "--tests" ] && lists+=("$here/debian-packages-tests.txt")
missing=()
while read -r pkg; do
    case "$pkg" in ''|'#'*) continue ;; esac
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$pkg")
    fi
done < <(cat "${lists[@]}")
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" != 0 ] && sudo=sudo
    export DEBIAN_FRONTEND=noninteractive
    # packages of another architecture ("wine32:i386") need it added first
    for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*:\(.*\)$/\1/p' | sort -u); do
        if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
            $sudo dpkg --add-architecture "$arch"
        fi
    done
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq "${missing[@]}"
fi
