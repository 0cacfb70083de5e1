#!/bin/bash
# End to end: the panel program against the simulated board in a temporary
# root reaches link phase 2 (board answered) and exits cleanly.
#   main_job.sh <QV3KA90N> <qv_board_sim>
set -u
prog=$1
sim=$2
root=$(mktemp -d /tmp/qv_test_main_XXXXXX)
trap 'kill $simpid 2>/dev/null; wait 2>/dev/null; rm -rf "$root"' EXIT
mkdir -p "$root/opt/QV3KA90N" "$root/dev" "$root/tmp" "$root/mnt"
cp "$prog" "$root/opt/QV3KA90N/QV3KA90N"
"$sim" --root "$root" < /dev/null > "$root/tmp/sim.out" 2>&1 &
simpid=$!
for _ in $(seq 100); do [ -e "$root/dev/ttyO1" ] && break; sleep 0.05; done
QV_ROOT="$root" QV_RUN_SECONDS=2 "$root/opt/QV3KA90N/QV3KA90N" > /dev/null
rc=$?
log="$root/opt/000000000000.log"
if [ $rc -ne 0 ]; then echo "program exit status $rc"; cat "$log"; exit 1; fi
if ! grep -q 'link phase 2, board version V.6.01.0100' "$log"; then
    echo "the board never answered"; cat "$log"; cat "$root/tmp/sim.out"; exit 1
fi
grep -q 'run time over; stopping' "$log" || { echo "no clean stop"; cat "$log"; exit 1; }
echo "main job reached the board and stopped cleanly"
