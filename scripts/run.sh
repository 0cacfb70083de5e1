#!/bin/bash
# Builds the panel program and runs it in a temporary root tree beside the
# simulated motion-control board.
#
#   scripts/run.sh                 the panel program in the simulator (below)
#   scripts/run.sh --headless-job  the board's road without a screen (below)
#   scripts/run.sh --boot          the panel program started by the boot launcher
#
# The panel program (scripts/panel_tour.sh): a root laid out as on the
# panel, with a device identity and the program's own sample design as the
# current design, the simulated board on its pseudo-terminal, the program
# starting as on the panel. With a display the panel viewer opens (the mouse
# is the finger, S and X the machine's start and stop keys) and the run ends
# when its window is closed; without one a headless tour plays the operator
# on the work page (ready, start, the board sews the design to its end, its
# statistics, back to the origin), writes a screenshot at each step, prints the progress and
# the screenshots' paths and ends by itself. QV_SEW_SPEED sets the board's
# speed in stitch words a second (2000 in the tour). The program's PC link
# listens on 127.0.0.1 at QV_PCLINK_PORT (2222 by default here); the port
# and the PC client program to reach it are printed.
#
# The headless job: the program makes its sample design (when none is
# current), hands it over to the board, and the board sews it to its end
# while the program prints the progress; a thread break and a board error on
# the way are taken up again as an operator would. The job ends by itself;
# QV_RUN_SECONDS (default 120) limits it. QV_SEW_SPEED sets the board's speed
# in stitch words a second (2000).
#
# The tree is kept and its path printed; QV_ROOT=<dir> picks another one.
# QV_JOBS sets the number of parallel build jobs (all processors by default).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
mode=panel
tour_opts=()
[ "${1:-}" = "--headless-job" ] && mode=job
[ "${1:-}" = "--boot" ] && tour_opts+=(--boot)
"$top/scripts/deps.sh"
# the release tree the test command also runs every test in; the tests
# themselves are built only by the test command
build="$top/build/release"
# the build makes the kit's parameter files in its own folders: a QV_ROOT
# meant for the run must not map them into the run's tree
env -u QV_ROOT "$top/scripts/release_build.sh" qv_programs
root=${QV_ROOT:-$(mktemp -d /tmp/qv_root_XXXXXX)}
echo "root: $root"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
# Runs the command until it holds, at most $1 seconds.
within() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}
wait_for_board() { within 30 test -e "$root/dev/ttyO1"; }

if [ "$mode" = job ]; then
    mkdir -p "$root/mnt/emb" "$root/tmp" "$root/dev" "$root/etc" "$root/proc" "$root/.standin"
    cmake --install "$build" --prefix "$root" > /dev/null
    program="$root/opt/QV3KA90N/QV3KA90N"
    printf 'breakat 1500\nerrorat 3000 21\n' |
        "$build/sim/qv_board_sim" --root "$root" --speed "${QV_SEW_SPEED:-2000}" > "$root/tmp/board_sim.out" 2>&1 &
    pids+=($!)
    wait_for_board
    rc=0
    QV_ROOT="$root" QV_RUN_SECONDS=${QV_RUN_SECONDS:-120} "$program" --headless-job |
        tee "$root/tmp/job.out" || rc=$?
    echo "exit status: $rc"
    within 30 grep -q '^sewn:' "$root/tmp/board_sim.out"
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
fi

# the panel in the simulator: the viewer with a display, the headless tour without
rc=0
export QV_PCLINK_PORT=${QV_PCLINK_PORT:-2222}
echo "PC link: 127.0.0.1:$QV_PCLINK_PORT; the PC client: $build/sim/qv_pc_client --port $QV_PCLINK_PORT status"
if [ -n "${DISPLAY:-}" ]; then
    "$top/scripts/panel_tour.sh" --view "${tour_opts[@]}" "$build/qv_main/QV3KA90N" "$build/sim/qv_board_sim" "$build/sim/qv_panel_viewer" \
        "$build/stage" "$root" || rc=$?
else
    "$top/scripts/panel_tour.sh" "${tour_opts[@]}" "$build/qv_main/QV3KA90N" "$build/sim/qv_board_sim" "$build/sim/qv_panel_viewer" \
        "$build/stage" "$root" || rc=$?
fi
echo "exit status: $rc"
exit $rc
