#!/bin/bash
# Builds the panel program and runs the main job in a temporary root tree:
# the program against the simulated board for QV_RUN_SECONDS (default 5).
# The tree is kept and its path printed; QV_ROOT=<dir> picks another one.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
build="$top/build/release"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_TESTS=OFF > /dev/null
cmake --build "$build" -j"$(nproc)"
root=${QV_ROOT:-$(mktemp -d /tmp/qv_root_XXXXXX)}
mkdir -p "$root/opt/QV3KA90N" "$root/mnt" "$root/tmp" "$root/dev" "$root/etc"
cp "$build/qv_zpp/QV3KA90N" "$root/opt/QV3KA90N/QV3KA90N"
echo "root: $root"

# the simulated motion-control board on a pseudo-terminal at /dev/ttyO1
"$build/sim/qv_board_sim" --root "$root" --stream < /dev/null > "$root/tmp/board_sim.out" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "$root/dev/ttyO1" ] && break; sleep 0.1; done

# the program runs from its place in the tree, as on the panel
rc=0
QV_ROOT="$root" QV_RUN_SECONDS=${QV_RUN_SECONDS:-5} "$root/opt/QV3KA90N/QV3KA90N" || rc=$?
echo "exit status: $rc"
kill $sim 2>/dev/null || true
echo "---- simulated board"
cat "$root/tmp/board_sim.out"
for f in "$root"/opt/*.log; do
    echo "---- $f"
    cat "$f"
done
exit $rc
