#!/bin/sh
# Installs the Debian packages the build needs, or says how.
pkgs="cmake g++ make pkg-config libncurses-dev libasound2-dev libgtest-dev tmux python3 locales"
missing=""
for p in $pkgs; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
    echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq $missing >/dev/null || exit 1
else
    echo "Missing packages. Run as root:"
    echo "  apt-get install -y$missing"
    exit 1
fi
