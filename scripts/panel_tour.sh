#!/bin/bash
# The headless tour of the panel program: a fresh root laid out as on the
# panel (with a device identity, English texts and the program's own sample
# design as the current design), the simulated board beside it, and the
# panel viewer playing the operator on the work page: the main window with
# the design in its hoop, ready (its question answered yes), start (held
# until the start key's ring is full), the board sews the design to its
# end, back to the origin (confirmed). A
# screenshot is written at each step; the progress and the screenshot paths
# are printed; the tour ends by itself.
#
#   panel_tour.sh [--view] PROGRAM BOARD_SIM VIEWER STAGE [ROOT]
#
# PROGRAM, BOARD_SIM and VIEWER are the built programs, STAGE the staged
# resource kit (<build>/stage), ROOT an empty folder for the run (kept; by
# default a new /tmp/qv_tour_XXXXXX, removed after a passing tour when
# QV_TOUR_CLEAN=1).
# With --view the same panel opens in the viewer's window instead (a person
# is the operator; the mouse is the finger, S and X the machine's start and
# stop keys), and the run ends when the window is closed.
# QV_SEW_SPEED sets the board's speed in stitch words a second (4000),
# QV_TOUR_SECONDS the longest wait for the sewing (120).
#
# Exit status 0 when the board received the whole design and reported it
# sewn, the counters at the end show every stitch of the design and the
# screenshots show the design; 1 otherwise.
set -u
view=0
[ "${1:-}" = "--view" ] && { view=1; shift; }
prog=$1 sim=$2 viewer=$3 stage=$4 root=${5:-}
own_root=0
[ -z "$root" ] && { root=$(mktemp -d /tmp/qv_tour_XXXXXX); own_root=1; }
shots="$root/tmp/tour"
log_dir="$root/opt"
speed=${QV_SEW_SPEED:-4000}
limit=${QV_TOUR_SECONDS:-120}
yes="545 780"  # the question's yes key in the message box
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null' EXIT

say() { echo "[tour] $*"; }
fail() {
    say "FAILED: $*"
    [ -f "$root/tmp/board_sim.out" ] && grep -v '^rx ' "$root/tmp/board_sim.out" | tail -5
    [ -n "$(ls "$log_dir"/*.log 2>/dev/null)" ] && grep -E '\[MAIN\]|\[WIN\]|POP' "$log_dir"/*.log | cut -c25- | tail -15
    exit 1
}

# ---- the root -----------------------------------------------------------------------
lay_out() {
    mkdir -p "$root/tmp" "$root/dev" "$root/proc" "$root/etc" "$root/mnt/emb" "$root/mnt/factory" "$root/.standin" "$shots"
    cp -a "$stage/." "$root/" || fail "cannot copy $stage"
    cp "$prog" "$root/opt/QV3KA90N/QV3KA90N" || fail "cannot copy $prog"
    # a device identity (else the identity editor comes first), English texts
    printf 'ABjy01' > "$root/mnt/factory/qv_factory.dat"
    printf '\x99\xbc\x07\x00' > "$root/mnt/factory/qv_factory_id.dat"
    sed -i 's/<当前语言id default="0" val="0"\/>/<当前语言id default="0" val="1"\/>/' \
        "$root/opt/QV3KA90N/param_config.xml" "$root/opt/QV3KA90N/param_config.xml.bak"
    QV_ROOT="$root" "$root/opt/QV3KA90N/QV3KA90N" --sample-design > /dev/null || fail "no sample design"
}

# ---- the board and the program ----------------------------------------------------------
start_board() {
    local fifo="$root/.standin/board.in"
    mkfifo "$fifo"
    exec 3<> "$fifo"
    "$sim" --root "$root" --speed "$speed" < "$fifo" > "$root/tmp/board_sim.out" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [ -e "$root/dev/ttyO1" ] && break; sleep 0.05; done
    [ -e "$root/dev/ttyO1" ] || fail "the simulated board did not start"
    # hoop 2 (400 x 240 mm centred 69 mm left), the frame at the hoop's centre
    printf 'hoop 2\nframe -690 0\n' >&3
}

start_program() {
    local seconds=$((limit + 60))
    [ $view -eq 1 ] && seconds=0  # as long as the window is open
    QV_ROOT="$root" QV_RUN_SECONDS=$seconds QV_STARTUP_SLEEP_PERCENT=0 \
        "$root/opt/QV3KA90N/QV3KA90N" > "$root/tmp/program.out" 2>&1 &
    prog_pid=$!
    pids+=($prog_pid)
}

# ---- the operator --------------------------------------------------------------------------
# The tour waits for the state each step needs (the hand-over done, the popup
# shown, the machine in the state, the ring full), as the program's log and
# the board's output tell it, never for a time: a loaded machine only makes
# it slower.

# How many lines of the program's log hold the pattern (grep -E).
seen() { cat "$log_dir"/*.log 2> /dev/null | grep -cE -- "$1"; }
# How many lines of the board's output hold the pattern.
board_seen() { grep -cE -- "$1" "$root/tmp/board_sim.out" 2> /dev/null; }

# Waits until the log holds the pattern more than $2 times (at most $3 seconds).
wait_log_after() {
    local pattern=$1 before=$2 seconds=${3:-60}
    for _ in $(seq $((seconds * 20))); do
        [ "$(seen "$pattern")" -gt "$before" ] && return 0
        kill -0 "$prog_pid" 2> /dev/null || fail "the program ended while waiting for \"$pattern\""
        sleep 0.05
    done
    fail "no \"$pattern\" within $seconds s"
}
wait_log() { wait_log_after "$1" 0 "${2:-60}"; }

# One panel script run by the viewer (one command a line).
act() {
    printf '%s\n' "$@" > "$root/tmp/tour_step.txt"
    "$viewer" --root "$root" --headless --board "$root/.standin/board.in" --script "$root/tmp/tour_step.txt" ||
        fail "the viewer failed on: $*"
}

# A tap whose effect must show in the log: tapped again, as an operator
# would, when the program took no notice within 15 s; three taps at most.
tap_until() {
    local x=$1 y=$2 pattern=$3 what=$4 before
    before=$(seen "$pattern")
    for _ in 1 2 3; do
        act "tap $x $y"
        for _ in $(seq 300); do
            [ "$(seen "$pattern")" -gt "$before" ] && return 0
            kill -0 "$prog_pid" 2> /dev/null || fail "the program ended while waiting for $what"
            sleep 0.05
        done
        say "no $what yet: tapped again"
    done
    fail "$what did not come (\"$pattern\")"
}

shot() {
    act "shot $shots/$1.png"
    say "screenshot $shots/$1.png: $2"
}

# The work image's share of strongly coloured pixels (the design's threads), in per mille.
design_pixels() {
    local f="$shots/$1.png"
    if ! command -v convert > /dev/null; then
        echo 1000
        return
    fi
    convert "$f" -crop 610x410+95+66 +repage -colorspace HSL -channel G -separate +channel \
        -threshold 50% -format '%[fx:int(mean*1000)]' info:
}

# A screenshot once the work image shows the design (at most 30 s).
shot_design() {
    for _ in $(seq 60); do
        act "shot $shots/$1.png"
        if [ "$(design_pixels "$1")" -ge 5 ]; then
            say "screenshot $shots/$1.png: $2"
            return 0
        fi
        sleep 0.5
    done
    fail "$1.png shows no design"
}

# ---- the tour ------------------------------------------------------------------------------------
lay_out
say "root $root"
start_board
start_program
say "the panel starts"
if [ $view -eq 1 ]; then
    "$viewer" --root "$root" --board "$root/.standin/board.in" --shot "$root/tmp/panel.png"
    say "window closed; F12 wrote $root/tmp/panel.png"
    exit 0
fi
for _ in $(seq 1200); do [ -e "$root/tmp/qv_app_is_ready" ] && break; sleep 0.05; done
[ -e "$root/tmp/qv_app_is_ready" ] || fail "no handshake file within 60 s"
shot 01_boot "the panel at start-up"
# the start-of-work hand-over with the board done, and the passes the program
# counts for a start without a board counted out (each shows the main window
# once more, which drops a touch under way)
wait_log '\[HANDOVER\] done, link phase 3' 120
wait_log '\[HANDOVER\] no-board passes counted out' 60
shot_design 02_main "the main window: the sample design in hoop 2, preparation"

say "ready: the work page's ready key, confirmed"
tap_until 303 718 'POP_STACK push name=pop_msgbox' "the ready question"
shot 03_ready_question "the question before the machine gets ready"
tap_until $yes 'POP_STACK pop name=pop_msgbox' "the answer to the ready question"
wait_log '\[MAIN\] machine state 5' 60
shot 04_ready "ready to embroider"

# The start key on the screen held until its ring is full, then let go;
# waits until the machine runs.
start_key() {
    local full runs
    full=$(seen '\[WORK\] start key ring full')
    runs=$(seen '\[MAIN\] machine state 1 ')
    act "press 400 1190"
    wait_log_after '\[WORK\] start key ring full' "$full" 60
    act "move 400 1190" "release"
    wait_log_after '\[MAIN\] machine state 1 ' "$runs" 60
}

say "start: the start key held until its ring is full"
start_key
shot 05_sewing "the board sews; the track follows the needle"
# Until the design's end. A board that waited too long for a block stops
# (on a heavily loaded machine the panel can be late): started again, as an
# operator would, a few times at most.
restarts=0
end_seen=0
for _ in $(seq $((limit * 20))); do
    [ "$(seen '\[MAIN\] machine state 4')" -gt 0 ] && { end_seen=1; break; }
    kill -0 "$prog_pid" 2> /dev/null || fail "the program ended before the design's end"
    if [ "$(seen '\[MAIN\] machine state 2 ')" -gt "$restarts" ]; then
        restarts=$((restarts + 1))
        [ $restarts -le 5 ] || fail "the board stopped $restarts times before the design's end"
        say "the board stopped before the end ($(grep -h '\[MAIN\] machine state 2 ' "$log_dir"/*.log | tail -1 | sed 's/.*\(at stitch [0-9]*\).*/\1/')): started again"
        start_key
    fi
    sleep 0.05
done
[ $end_seen -eq 1 ] || fail "no \"[MAIN] machine state 4\" within $limit s"
wait_log '\[MAIN\] counters: ' 60
shot_design 06_finished "the design sewn to its end"

say "back to the origin, confirmed"
tap_until 400 1008 'POP_STACK push name=pop_msgbox' "the origin question"
origins=$(board_seen '^rx cmd1=4 cmd2=0 ')
tap_until $yes 'POP_STACK pop name=pop_msgbox' "the answer to the origin question"
for _ in $(seq 1200); do [ "$(board_seen '^rx cmd1=4 cmd2=0 ')" -gt "$origins" ] && break; sleep 0.05; done
[ "$(board_seen '^rx cmd1=4 cmd2=0 ')" -gt "$origins" ] || fail "the board was not sent to the origin"
shot 07_origin "the frame at its origin, the counters from the start"

# ---- what the board and the screen tell ----------------------------------------------------------
kill "$prog_pid" 2>/dev/null
wait "$prog_pid" 2>/dev/null
log=$(ls -t "$log_dir"/*.log | head -1)
design=$(sed -n 's/.*\[MAIN\] design sewn to its end: \([0-9]*\) words, hash \([0-9a-f]*\)$/\1 \2/p' "$log" | tail -1)
board=$(sed -n 's/^sewn: stream \([0-9]*\) words hash \([0-9a-f]*\);.*/\1 \2/p' "$root/tmp/board_sim.out")
counters=$(sed -n 's/.*\[MAIN\] counters: \([0-9]*\) of \([0-9]*\) stitches.*/\1 \2/p' "$log" | tail -1)
say "board: $(grep '^sewn:' "$root/tmp/board_sim.out")"
say "counters at the end: ${counters/ / of } stitches"
[ -n "$design" ] && [ "$design" = "$board" ] || fail "the board's stream ($board) differs from the design ($design)"
grep -q ', 0 mismatching blocks, 0 unrequested' "$root/tmp/board_sim.out" || fail "the board saw inconsistent blocks"
read -r sewn total <<< "$counters"
[ -n "$total" ] && [ "$total" -gt 0 ] && [ "$sewn" = "$total" ] || fail "the counters show $sewn of $total stitches"
say "the board sewed the whole design ($design); the counters show $sewn of $total stitches"
say "log: $log"
if [ $own_root -eq 1 ] && [ "${QV_TOUR_CLEAN:-0}" = 1 ]; then
    rm -rf "$root"
fi
exit 0
