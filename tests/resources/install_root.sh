#!/bin/bash
# The install step lays the program folder out under a fresh root as on the
# panel: the program, its text database, fonts and pictures.
#   install_root.sh <cmake> <build dir>
set -u
cmake=$1 build=$2
root=$(mktemp -d /tmp/qv_test_install_XXXXXX)
trap 'rm -rf "$root"' EXIT
"$cmake" --install "$build" --prefix "$root" > /dev/null || { echo "install failed"; exit 1; }
program="$root/opt/QV3KA90N"
for f in QV3KA90N resources/db/language.db resources/ttf/wqy-microhei.ttc resources/ttf/DejaVuSans.ttf \
         resources/gif/busy.gif share/png/icon_ok.png share/bmp/hoop_round.bmp; do
    [ -s "$program/$f" ] || { echo "missing: $f"; find "$root"; exit 1; }
done
[ -x "$program/QV3KA90N" ] || { echo "the program is not executable"; exit 1; }
head -c 16 "$program/resources/db/language.db" | grep -q 'SQLite format 3' || { echo "not a database"; exit 1; }
echo "program folder laid out under $root"
