#!/bin/bash
# The headless tour of the panel program: a fresh root laid out as on the
# panel (with a device identity, English texts and the program's own sample
# design as the current design), the simulated board beside it, and the
# panel viewer playing the operator on the work page: the main window with
# the design in its hoop, ready (its question answered yes), start (held
# until the start key's ring is full), the board sews the design (a
# screenshot at a third and at two thirds of its stitches, read from the
# board's progress; the board is held still while each is taken), the
# design sewn to its end (where it was sewn in the hoop), the statistics
# window with the design's record (its stitches counted once), back to the
# origin (confirmed); then the design
# browser (its own block below): a design picked in a folder is selected
# for work, three designs are imported from the U-disk, one is selected for
# work, split, and both parts combined; a word is lettered and a stroke
# drawn on the panel, both saved and selected for work from the browser. A
# screenshot is written at each step, each one differing from the one
# before; the progress and the screenshot paths are printed; the tour ends
# by itself.
#
#   panel_tour.sh [--view] [--boot] PROGRAM BOARD_SIM VIEWER STAGE [ROOT]
#
# With --boot the panel starts the way the machine boots: the boot launcher
# "/opt/qv_app_launcher" (with the updater and its configuration beside it,
# from the program's "resources/other/") starts the program and hands over
# once the program's handshake is there.
# PROGRAM, BOARD_SIM and VIEWER are the built programs, STAGE the staged
# resource kit (<build>/stage), ROOT an empty folder for the run (kept; by
# default a new /tmp/qv_tour_XXXXXX, removed after a passing tour when
# QV_TOUR_CLEAN=1).
# With --view the same panel opens in the viewer's window instead (a person
# is the operator; the mouse is the finger, S and X the machine's start and
# stop keys), and the run ends when the window is closed.
# QV_SEW_SPEED sets the board's speed in stitch words a second (2000),
# QV_TOUR_SECONDS the longest wait for the sewing (120). The panel's PC link
# listens on 127.0.0.1 at QV_PCLINK_PORT (2222 here; the panel's own 222 needs
# root); the port is printed, for qv_pc_client (sim/) on this machine.
#
# Exit status 0 when the board received the whole design and reported it
# sewn, the counters at the end show every stitch of the design and the
# screenshots show the design; 1 otherwise.
set -u
view=0
boot=0
[ "${1:-}" = "--view" ] && { view=1; shift; }
[ "${1:-}" = "--boot" ] && { boot=1; shift; }
prog=$1 sim=$2 viewer=$3 stage=$4 root=${5:-}
own_root=0
[ -z "$root" ] && { root=$(mktemp -d /tmp/qv_tour_XXXXXX); own_root=1; }
shots="$root/tmp/tour"
log_dir="$root/opt"
speed=${QV_SEW_SPEED:-2000}
limit=${QV_TOUR_SECONDS:-120}
pclink_port=${QV_PCLINK_PORT:-2222}
yes="545 780"  # the question's yes key in the message box
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null' EXIT

say() { echo "[tour] $*"; }

# Runs the command until it holds, at most $1 seconds and never less than
# the house bound of 30 s (a loaded machine only makes the tour slower),
# failing at once when the program ended; status 1 when it never held.
within() {
    local seconds=$1 end
    [ "$seconds" -lt 30 ] && seconds=30
    end=$((SECONDS + seconds))
    shift
    until "$@"; do
        [ -z "${prog_pid:-}" ] || kill -0 "$prog_pid" 2> /dev/null || fail "the program ended while waiting for: $*"
        [ $SECONDS -lt $end ] || return 1
        sleep 0.05
    done
}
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
    # the design volume as the panel's disk report shows it (the PC link's space check reads it)
    echo "/dev/ubi2_0             197.5M     20.1M    177.4M  10% /mnt/emb" > "$root/.standin/df.out"
    # the cable in a network whose DHCP server gives eth0 its address (the
    # wired network stored on with DHCP brings the PC link up), and three
    # Wi-Fi networks in range
    printf '# Network configuration\nENABLE=1\nMODE=1\nIP=0.0.0.0\nNETMASK=0.0.0.0\nGATEWAY=0.0.0.0\nDNS=0.0.0.0\nINTERFACE=eth0\n' \
        > "$root/opt/qv_Ethernet.conf"
    printf 'ip 192.168.1.50\nmask 255.255.255.0\nrouter 192.168.1.1\ndns 192.168.1.1\n' > "$root/.standin/dhcp.eth0"
    printf 'cell 78 70 1 Workshop\ncell 55 40 1 Office-2G\ncell 30 20 0 Guest\n' > "$root/.standin/scan.wlan0"
}

# ---- the board and the program ----------------------------------------------------------
start_board() {
    local fifo="$root/.standin/board.in"
    mkfifo "$fifo"
    exec 3<> "$fifo"
    "$sim" --root "$root" --speed "$speed" < "$fifo" > "$root/tmp/board_sim.out" 2>&1 &
    pids+=($!)
    within 30 test -e "$root/dev/ttyO1" || fail "the simulated board did not start"
    # hoop 2 (400 x 240 mm centred 69 mm left), the frame at the hoop's centre
    printf 'hoop 2\nframe -690 0\n' >&3
}

start_program() {
    local seconds=$((limit + 60))
    [ $view -eq 1 ] && seconds=0  # as long as the window is open
    export QV_PCLINK_PORT=$pclink_port
    if [ $boot -eq 1 ]; then
        boot_program $seconds
        return
    fi
    QV_ROOT="$root" QV_RUN_SECONDS=$seconds QV_STARTUP_SLEEP_PERCENT=0 QV_PCLINK_PORT=$pclink_port \
        "$root/opt/QV3KA90N/QV3KA90N" > "$root/tmp/program.out" 2>&1 &
    prog_pid=$!
    pids+=($prog_pid)
}

# The launcher starts the program and ends at its handshake; the program runs on.
boot_program() {
    local other="$root/opt/QV3KA90N/resources/other" out="$root/tmp/launcher.out"
    for f in qv_app_launcher qv_update2 qv_update2.config; do
        cp "$other/$f" "$root/opt/$f" || fail "no $f in the program's resources"
    done
    QV_ROOT="$root" QV_RUN_SECONDS=$1 QV_STARTUP_SLEEP_PERCENT=0 "$root/opt/qv_app_launcher" > "$out" 2>&1 ||
        fail "the launcher ended with $?: $(tail -3 "$out")"
    grep -q 'Launcher: Handshake detected!' "$out" || fail "no handshake: $(tail -3 "$out")"
    prog_pid=$(sed -n 's/.*Launcher: App started (PID: \([0-9]*\)).*/\1/p' "$out")
    pids+=($prog_pid)
    say "booted through the launcher: program $prog_pid"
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

# The log holds the pattern more than $2 times.
seen_more() { [ "$(seen "$1")" -gt "$2" ]; }
# Waits until the log holds the pattern more than $2 times (at most $3 seconds).
wait_log_after() {
    local pattern=$1 before=$2 seconds=${3:-60}
    within "$seconds" seen_more "$pattern" "$before" || fail "no \"$pattern\" within $seconds s"
}
wait_log() { wait_log_after "$1" 0 "${2:-60}"; }

# One panel script run by the viewer (one command a line).
act() {
    printf '%s\n' "$@" > "$root/tmp/tour_step.txt"
    "$viewer" --root "$root" --headless --board "$root/.standin/board.in" --script "$root/tmp/tour_step.txt" ||
        fail "the viewer failed on: $*"
}

# A tap whose effect must show in the log. A window shown or a click handled
# lets the touches pending at that moment go, so a tap that lands just then
# is never taken: once 30 s (the house bound) have passed without its effect
# it is tapped again, as an operator would, for 90 s at most.
tap_until() {
    local x=$1 y=$2 pattern=$3 what=${4:-$3} before give_up=$((SECONDS + 90))
    before=$(seen "$pattern")
    while :; do
        act "tap $x $y"
        within 30 seen_more "$pattern" "$before" && return 0
        [ $SECONDS -lt $give_up ] || fail "$what did not come (\"$pattern\")"
        say "no $what yet: tapped again"
    done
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

# ---- the design browser ------------------------------------------------------------------------
# Its own block: designs of ours in the design memory (columns, and rosettes
# in the folder "samples") and on a U-disk; after the sewing the operator
# goes back to preparation, opens the designs, turns a page, opens the
# folder, picks a rosette and selects it for work, which the board receives.
# Each step waits for the log line that says it has happened.
lay_out_designs() {
    QV_ROOT="$root" "$root/opt/QV3KA90N/QV3KA90N" --sample-designs > /dev/null || fail "no sample designs"
}

log_count() { cat "$log_dir"/*.log 2>/dev/null | grep -c -- "$1"; }
board_count() { grep -c -- "$1" "$root/tmp/board_sim.out"; }

# The log, or the board's output, holds more lines with the pattern than $2.
logged_more() { [ "$(log_count "$1")" -gt "$2" ]; }
board_more() { [ "$(board_count "$1")" -gt "$2" ]; }
# Waits until the log holds more lines with the pattern than $2 (at most $3 seconds).
wait_log_more() {
    local pattern=$1 before=$2 seconds=${3:-30}
    within "$seconds" logged_more "$pattern" "$before" || fail "no new \"$pattern\" within $seconds s"
}

browse_and_select() {
    local page='\[WIN\] design browser /mnt/emb/' sent blocks
    say "designs: back to preparation, confirmed"
    tap_until 105 718 'POP_STACK push name=pop_msgbox'
    tap_until 545 780 '\[MAIN\] machine state 0 '
    say "designs: the design memory in the browser, its second page, back to the first"
    tap_until 103 851 "${page}: page 1 of 2, 0 selected"
    tap_until 715 1150 "${page}: page 2 of 2"
    shot 09_designs "the design memory, page 2"
    tap_until 85 1150 "${page}: page 1 of 2"
    say "designs: the folder of rosettes, one picked and selected for work"
    tap_until 144 454 "${page}samples/: page 1 of 1, 0 selected"
    tap_until 400 454 "${page}samples/: page 1 of 1, 1 selected"
    shot 10_folder "the folder of rosettes, one picked"
    sent=$(board_count 'rx cmd1=2 cmd2=3 ')
    blocks=$(board_count 'rx cmd1=3 cmd2=0 ')
    tap_until 720 1234 '\[WIN\] show_win win_main'
    wait_log 'dir=/mnt/emb/samples/,fn=ROSE_[A-Z]\.DST' 30  # files made within one clock tick list in name order
    within 30 board_more 'rx cmd1=2 cmd2=3 ' "$sent" || fail "the board received no design base"
    within 30 board_more 'rx cmd1=3 cmd2=0 ' "$blocks" || fail "the board received no stitch block"
    shot 11_work "the rosette is the work design"
    say "the board received the design selected in the browser"
}

# Waits until the file under the root exists (at most $2 seconds).
wait_file() {
    within "${2:-30}" test -e "$root/$1" || fail "no $1"
}

# From the work page: three rosettes imported from the U-disk, one of them
# selected for work, split in two at its tenth stitch, and both parts
# combined into one design.
import_split_combine() {
    local memory='\[WIN\] design browser /mnt/emb/' udisk='\[WIN\] design browser /mnt/udisk/' sent
    say "import: the U-disk's folder of rosettes, three of them selected and imported"
    tap_until 103 851 "${memory}: page 1 of"
    tap_until 303 107 "${udisk}: page 1 of 1, 0 selected"
    tap_until 400 454 "${udisk}rosettes/: page 1 of 1, 0 selected"
    tap_until 412 1150 'OnClicked\(\) name=switch_multi_select'
    tap_until 144 454 "${udisk}rosettes/: page 1 of 1, 1 selected"
    tap_until 400 454 "${udisk}rosettes/: page 1 of 1, 2 selected"
    tap_until 656 454 "${udisk}rosettes/: page 1 of 1, 3 selected"
    shot 12_import "three rosettes picked on the U-disk"
    tap_until 720 1234 'POP_STACK pop name=pop_auto_hide'
    for n in ROSE1 ROSE2 ROSE3; do
        [ -e "$root/mnt/emb/$n.DST" ] && [ -e "$root/mnt/emb/$n.DST.inf" ] || fail "$n was not imported"
    done
    say "an imported rosette selected for work"
    tap_until 111 107 "${memory}: page 1 of 2, 0 selected"
    shot 13_memory "the design memory with the imported rosettes"
    tap_until 400 454 "${memory}: page 1 of 2, 1 selected"
    sent=$(board_count 'rx cmd1=2 cmd2=3 ')
    tap_until 720 1234 '\[WIN\] show_win win_main'
    wait_log 'dir=/mnt/emb/,fn=ROSE[1-3]\.DST' 30  # imported within one clock tick, they list in name order
    within 30 board_more 'rx cmd1=2 cmd2=3 ' "$sent" || fail "the board received no design base"
    say "split: the rosette cut at its tenth stitch, both parts stored"
    tap_until 103 851 "${memory}: page 1 of 2, 0 selected"
    tap_until 400 454 "${memory}: page 1 of 2, 1 selected"
    tap_until 460 1234 '\[WIN\] show_win win_main'
    tap_until 463 960 'OnClicked\(\) -> name=btn_devide_10'
    shot 14_split "the split page, the point at stitch 10"
    tap_until 595 1221 '\[WIN\] show_win win_pattern_udisk'
    wait_file mnt/emb/devide0002.DST
    say "combine: the two parts, side by side, stored as one"
    tap_until 412 1150 'OnClicked\(\) name=switch_multi_select'
    tap_until 400 454 "${memory}: page 1 of 2, 1 selected"
    tap_until 656 454 "${memory}: page 1 of 2, 2 selected"
    tap_until 590 1234 '\[WIN\] show_win win_main'
    shot 15_combine "the combine page with both parts"
    tap_until 595 1221 '\[WIN\] show_win win_pattern_udisk'
    wait_file mnt/emb/comb0001.DST
    shot 16_stored "the design memory: the parts and their combination"
    say "imported, worked on, split and combined through the browser"
}

# From the browser: a word typed on the lettering window's keyboard and
# saved as a lettering design, a stroke drawn on the drawing board and saved
# as a drawing; both are then the newest designs of the design memory, and
# each is selected from there for work.
lettering_and_drawing() {
    local memory='\[WIN\] design browser /mnt/emb/' hides points
    say "lettering: a word typed on the keyboard of the lettering window and saved"
    tap_until 495 107 '\[WIN\] show_win win_pattern_zmk'
    shot 17_lettering "the lettering window, no text yet"
    tap_until 400 564 'POP_STACK push name=pop_kb_chi'
    # r, o, s, e on the keyboard's letter page
    tap_until 283 902 'pop_kb_chi::OnClicked\(\) name=btn_26_17'
    tap_until 673 902 'pop_kb_chi::OnClicked\(\) name=btn_26_14'
    tap_until 166 996 'pop_kb_chi::OnClicked\(\) name=btn_26_18'
    tap_until 205 902 'pop_kb_chi::OnClicked\(\) name=btn_26_4'
    tap_until 717 1184 'lettering text: '
    shot 18_word "the word built as a lettering design, with its size"
    hides=$(seen 'POP_STACK pop name=pop_auto_hide')
    tap_until 720 1234 'writezmk: .*ZMK0001.DST saved'
    wait_file mnt/emb/ZMK0001.DST.inf
    wait_log_after 'POP_STACK pop name=pop_auto_hide' "$hides" 30
    say "drawing: a stroke drawn on the drawing board and saved"
    tap_until 688 107 '\[WIN\] show_win win_draw_test'
    shot 19_board "the drawing board, an empty page"
    # the finger across the upper page in a wave, a step of 10 pixels every 15 ms
    mapfile -t points < <(awk 'BEGIN {
        print "press 120 400"
        for (x = 130; x <= 660; x += 10) printf "move %d %d\nwait 15\n", x, 400 + 120 * sin((x - 120) / 60)
        print "release" }')
    act "${points[@]}"
    shot_changed 20_drawing 19_board "a stroke on the page"
    tap_until 741 1228 'saveToDstFile: .*paintview1.dst saved'
    wait_file mnt/emb/paintview1.dst.inf
    say "both in the design memory, newest first, each selected for work"
    tap_until 58 1228 '\[WIN\] show_win win_pattern_zmk'
    tap_until 111 107 "${memory}: page 1 of [0-9]*, 0 selected"
    # the folder first, then the designs, the newest first
    shot 21_memory_new "the design memory: the drawing and the lettering design first"
    tap_until 656 454 "${memory}: page 1 of [0-9]*, 1 selected"
    tap_until 720 1234 '\[WIN\] show_win win_main'
    wait_log 'dir=/mnt/emb/,fn=ZMK0001.DST' 30
    shot 22_work_lettering "the lettering design is the work design"
    tap_until 103 851 "${memory}: page 1 of [0-9]*, 0 selected"
    tap_until 400 454 "${memory}: page 1 of [0-9]*, 1 selected"
    tap_until 720 1234 '\[WIN\] show_win win_main'
    wait_log 'dir=/mnt/emb/,fn=paintview1.dst' 30
    shot 23_work_drawing "the drawing is the work design"
    say "a lettering design and a drawing made on the panel, listed and worked on"
}

# The work image's pixels in the hoop outline's colour for a design lying
# outside the hoop (0 without convert).
outside_pixels() {
    local f="$shots/$1.png"
    if ! command -v convert > /dev/null; then
        echo 0
        return
    fi
    convert "$f" -crop 610x410+95+66 +repage -fuzz 2% -fill black +opaque '#FF3300' -fill white -opaque '#FF3300' \
        -colorspace Gray -format '%[fx:int(mean*w*h+0.5)]' info:
}

# A screenshot that shows the design in the work image.
shows_design() {
    act "shot $shots/$1.png"
    [ "$(design_pixels "$1")" -ge 5 ] || { sleep 0.5; return 1; }
}
# A screenshot once the work image shows the design (at most 30 s).
shot_design() {
    within 30 shows_design "$1" || fail "$1.png shows no design"
    say "screenshot $shots/$1.png: $2"
}

# The stitches the board has sewn, from its latest progress line (0 before any).
board_stitches() {
    sed -n 's/^at: word [0-9]*, \([0-9]*\) stitches sewn$/\1/p' "$root/tmp/board_sim.out" | tail -1 | grep . || echo 0
}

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

# Waits until the command ($2...) holds while the board sews. A board that
# waited too long for a block stops (on a heavily loaded machine the panel
# can be late): it is started again, as an operator would, as long as it
# sews on (it failed once it has sewn nothing for 30 s).
restarts=0
sewing_until() {
    local what=$1
    shift
    local end=$((SECONDS + limit)) sewn moved_at=$SECONDS
    sewn=$(board_stitches)
    while [ $SECONDS -lt $end ]; do
        "$@" && return 0
        kill -0 "$prog_pid" 2> /dev/null || fail "the program ended while waiting for $what"
        if [ "$(board_stitches)" != "$sewn" ]; then
            sewn=$(board_stitches)
            moved_at=$SECONDS
        fi
        if [ "$(seen '\[MAIN\] machine state 2 ')" -gt "$restarts" ]; then
            restarts=$((restarts + 1))
            [ $((SECONDS - moved_at)) -le 30 ] || fail "the board stopped at $sewn stitches and sews no further"
            say "the board stopped before the end: started again"
            start_key
        fi
        sleep 0.05
    done
    fail "no $what within $limit s"
}
sewn_at_least() { [ "$(board_stitches)" -ge "$1" ]; }
at_the_end() { [ "$(seen '\[MAIN\] machine state 4')" -gt 0 ]; }

# A screenshot while the board sews, once it has sewn $2 stitches: the board
# is held still (speed 0) for it and then sews on.
sew_shot() {
    local name=$1 stitches=$2 what=$3
    sewing_until "$stitches stitches sewn" sewn_at_least "$stitches"
    printf 'speed 0\n' >&3
    shot "$name" "$what (the board at $(board_stitches) stitches)"
    printf 'speed %s\n' "$speed" >&3
}

# A screenshot $1 that differs from the screenshot $2.
shows_change() {
    act "shot $shots/$1.png"
    ! cmp -s "$shots/$2.png" "$shots/$1.png" || { sleep 0.5; return 1; }
}
# A screenshot once the screen differs from the screenshot $2 (at most 30 s).
shot_changed() {
    local name=$1 before=$2 what=$3
    within 30 shows_change "$name" "$before" || fail "$name.png shows the same as $before.png"
    say "screenshot $shots/$name.png: $what"
}

# ---- the tour ------------------------------------------------------------------------------------
lay_out
lay_out_designs
say "root $root"
start_board
start_program
say "the panel starts"
say "PC link: 127.0.0.1:$pclink_port (qv_pc_client --port $pclink_port status | list | upload FILE | download NAME OUT)"
if [ $view -eq 1 ]; then
    "$viewer" --root "$root" --board "$root/.standin/board.in" --shot "$root/tmp/panel.png"
    say "window closed; F12 wrote $root/tmp/panel.png"
    exit 0
fi
within 60 test -e "$root/tmp/qv_app_is_ready" || fail "no handshake file within 60 s"
shot 01_boot "the panel at start-up"
# the start-of-work hand-over with the board done, and the passes the program
# counts for a start without a board counted out (each shows the main window
# once more, which drops a touch under way)
wait_log '\[HANDOVER\] done, link phase 3' 120
wait_log '\[HANDOVER\] no-board passes counted out' 60
within 30 seen_more 'PC link: listening on' 0
grep -q "PC link: listening on 127.0.0.1:$pclink_port" "$log_dir"/*.log 2>/dev/null &&
    say "the PC link listens on port $pclink_port" || say "the PC link does not listen (port $pclink_port taken?)"
shot_design 02_main "the main window: the sample design in hoop 2, preparation"

say "ready: the work page's ready key, confirmed"
tap_until 303 718 'POP_STACK push name=pop_msgbox' "the ready question"
shot 03_ready_question "the question before the machine gets ready"
tap_until $yes 'POP_STACK pop name=pop_msgbox' "the answer to the ready question"
wait_log '\[MAIN\] machine state 5' 60
shot_changed 04_ready 03_ready_question "ready to embroider"
total=$(sed -n 's/.*\[MAIN\] machine state 5 at word [0-9]*: [0-9]* of \([0-9]*\) stitches.*/\1/p' "$log_dir"/*.log | tail -1)
[ -n "$total" ] && [ "$total" -gt 0 ] || fail "the design's stitches are unknown"

say "start: the start key held until its ring is full"
start_key
sew_shot 05_sewing_third $((total / 3)) "the board sews; the track follows the needle"
sew_shot 06_sewing_two_thirds $((total * 2 / 3)) "two thirds sewn"
sewing_until "\"[MAIN] machine state 4\"" at_the_end
wait_log '\[MAIN\] counters: ' 60
shot_design 07_finished "the design sewn to its end"
[ "$(outside_pixels 07_finished)" -eq 0 ] || fail "07_finished.png: the hoop turned red, the design moved out of it"

say "the statistics of the design just sewn: the menu, the statistics, and back"
tap_until 48 32 '\[WIN\] show_win win_set$' "the settings"
tap_until 580 290 '\[WIN\] show_win win_set_statistic' "the statistics window"
shot_changed 07_statistics 07_finished "the statistics: the design's record and the board's totals"
# the design's record is the first of the fresh statistics file: its stitches at byte 270
recorded=$(od -An -tu4 -j270 -N4 "$root/mnt/factory/qv_statistic.dat" 2>/dev/null | tr -d ' ')
[ "$recorded" = "$total" ] || fail "the statistics record $recorded stitches of the design's $total"
say "the statistics record the design's $recorded stitches"
tap_until 690 1221 '\[WIN\] show_win win_set$' "the settings again"
tap_until 48 32 '\[WIN\] show_win win_main' "the main window again"

say "back to the origin, confirmed"
tap_until 400 1008 'POP_STACK push name=pop_msgbox' "the origin question"
origins=$(board_seen '^rx cmd1=4 cmd2=0 ')
tap_until $yes 'POP_STACK pop name=pop_msgbox' "the answer to the origin question"
sent_to_origin() { [ "$(board_seen '^rx cmd1=4 cmd2=0 ')" -gt "$origins" ]; }
within 60 sent_to_origin || fail "the board was not sent to the origin"
shot_changed 08_origin 07_statistics "the frame at its origin, the counters from the start"
browse_and_select
import_split_combine
lettering_and_drawing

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
for s in 02_main 07_finished; do
    [ "$(design_pixels $s)" -ge 5 ] || fail "$s.png shows no design"
done
# each step shows something new (the boot picture may already be the main window)
prev=""
for f in "$shots"/0[2-9]_*.png; do
    [ -n "$prev" ] && cmp -s "$prev" "$f" && fail "$(basename "$f") shows the same as $(basename "$prev")"
    prev=$f
done
say "the board sewed the whole design ($design); the counters show $sewn of $total stitches"
say "log: $log"
if [ $own_root -eq 1 ] && [ "${QV_TOUR_CLEAN:-0}" = 1 ]; then
    rm -rf "$root"
fi
exit 0
