#!/bin/bash
# End to end: the panel program against the simulated board in a temporary
# root makes its sample design, hands it over, and the board sews it to the
# end through a thread break and an error stop; the stream the board
# reassembled equals the program's design.
#   main_job.sh <QV3KA90N> <qv_board_sim>
set -u
prog=$1
sim=$2
root=$(mktemp -d /tmp/qv_test_main_XXXXXX)
trap 'kill $simpid 2>/dev/null; wait 2>/dev/null; rm -rf "$root"' EXIT
mkdir -p "$root/opt/QV3KA90N" "$root/dev" "$root/tmp" "$root/mnt/emb"
cp "$prog" "$root/opt/QV3KA90N/QV3KA90N"
printf 'breakat 1500\nerrorat 3000 21\n' | "$sim" --root "$root" --speed 2000 > "$root/tmp/sim.out" 2>&1 &
simpid=$!
# Runs the command until it holds, at most 30 s.
within_30s() {
    local end=$((SECONDS + 30))
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.05
    done
}
within_30s test -e "$root/dev/ttyO1"
QV_ROOT="$root" QV_RUN_SECONDS=60 "$root/opt/QV3KA90N/QV3KA90N" --headless-job > "$root/tmp/job.out" 2>&1
rc=$?
within_30s grep -q '^sewn:' "$root/tmp/sim.out"
fail() { echo "$1"; cat "$root/tmp/job.out"; cat "$root/tmp/sim.out"; exit 1; }
[ $rc -eq 0 ] || fail "program exit status $rc"
grep -q '(thread break); the operator starts it again' "$root/tmp/job.out" || fail "no thread break seen"
grep -q 'system error 21 ' "$root/tmp/job.out" || fail "the board's error was not reported"
design=$(sed -n 's/.*design \([0-9]*\) words, [0-9]* colours, hash \([0-9a-f]*\)$/\1 \2/p' "$root/tmp/job.out")
board=$(sed -n 's/^sewn: stream \([0-9]*\) words hash \([0-9a-f]*\);.*/\1 \2/p' "$root/tmp/sim.out")
[ -n "$design" ] && [ "$design" = "$board" ] || fail "design ($design) and board stream ($board) differ"
grep -q ', 0 mismatching blocks, 0 unrequested' "$root/tmp/sim.out" || fail "the board saw inconsistent blocks"
grep -q 'job over (0); stopping' "$root/opt/000000000000.log" || fail "no clean stop"
echo "the board sewed the sample design ($design) to its end"
