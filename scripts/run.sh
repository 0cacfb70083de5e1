#!/bin/bash
# Builds the panel program and runs the main job in a temporary root tree:
# the simulated board starts on its pseudo-terminal, the program makes its
# sample design (when none is current), hands it over to the board, and the
# board sews it to its end while the program prints the progress; a thread
# break and a board error on the way are taken up again as an operator
# would. The job ends by itself; QV_RUN_SECONDS (default 120) limits it.
# The tree is kept and its path printed; QV_ROOT=<dir> picks another one.
# QV_SEW_SPEED sets the board's speed in stitch words a second (2000);
# QV_JOBS the number of parallel build jobs (all processors by default).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
build="$top/build/release"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_TESTS=OFF > /dev/null
cmake --build "$build" -j"${QV_JOBS:-$(nproc)}"
root=${QV_ROOT:-$(mktemp -d /tmp/qv_root_XXXXXX)}
mkdir -p "$root/mnt/emb" "$root/tmp" "$root/dev" "$root/etc"
# the program folder as on the panel: the program, its texts, fonts, pictures and layouts
cmake --install "$build" --prefix "$root" > /dev/null
echo "root: $root"

# the simulated motion-control board on a pseudo-terminal at /dev/ttyO1
printf 'breakat 1500\nerrorat 3000 21\n' |
    "$build/sim/qv_board_sim" --root "$root" --speed "${QV_SEW_SPEED:-2000}" > "$root/tmp/board_sim.out" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "$root/dev/ttyO1" ] && break; sleep 0.1; done

# the program runs from its place in the tree, as on the panel
rc=0
QV_ROOT="$root" QV_RUN_SECONDS=${QV_RUN_SECONDS:-120} "$root/opt/QV3KA90N/QV3KA90N" --headless-job |
    tee "$root/tmp/job.out" || rc=$?
echo "exit status: $rc"
for _ in $(seq 20); do grep -q '^sewn:' "$root/tmp/board_sim.out" && break; sleep 0.1; done
kill $sim 2>/dev/null || true
echo "---- simulated board"
grep -v '^rx ' "$root/tmp/board_sim.out" || true
# the stream the board put together from the blocks it was sent, against the design
design=$(sed -n 's/.*design \([0-9]*\) words, [0-9]* colours, hash \([0-9a-f]*\)$/\1 \2/p' "$root/tmp/job.out")
board=$(sed -n 's/^sewn: stream \([0-9]*\) words hash \([0-9a-f]*\);.*/\1 \2/p' "$root/tmp/board_sim.out")
if [ -n "$design" ] && [ "$design" = "$board" ]; then
    echo "the board's stream equals the design ($design)"
else
    echo "the board's stream ($board) differs from the design ($design)"
    [ $rc -eq 0 ] && rc=1
fi
echo "---- log: $(ls "$root"/opt/*.log)"
exit $rc
