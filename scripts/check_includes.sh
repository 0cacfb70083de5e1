#!/bin/bash
# Checks that every #include "..." of the tree points downwards: from a file
# of one layer only into the layers that layer may include (and its own).
# Prints each include that breaks the graph and fails; also fails when a
# source file lies in no layer, when the graph itself has a cycle, when the
# includes of the tree make a circle between any two folders (a folder's
# files reach another folder whose files reach back, directly or through
# others, even inside one layer), or when the graph allows an edge that no
# include of the tree uses (the graph lists what the code does, not what it
# might; --allow-unused skips that check, for trees that hold only a few
# files).
#
#   scripts/check_includes.sh [--allow-unused] [top of the tree]
#
# The graph. A layer is a set of folders ("name/") and single files (a path
# stem ending in "."); a path belongs to the layer of its longest match.
# "*" allows everything.
#
# Choices worth knowing:
# - machine/ reads the sudden-stop input and drives the beeper through the
#   GPIO access of drivers/, so drivers/ sits below machine/ and knows
#   nothing of the machine; design/ is above machine/ (it uses the design
#   records and board commands), machine/ never includes design/.
# - The application is cut into floors, each including only those below:
#   the application object's interface with its messages, the window base
#   and the hooks (qv_zpp/); overlays (qv_top/) and popups with keyboards
#   (qv_pop/) beside each other; the network interfaces, keyboard choice and
#   file search (qv_bsp/); the windows (qv_win/); on top the program's
#   entry, start-up, main loop and the application object's definition
#   (qv_main/), which reaches each window by class name through the class
#   factory. Widgets (qv_ctl/, lv_ctl/) and the toolkit (lvgl/) lie below.
#   Nothing below a floor knows it; where a lower floor must reach up it
#   does so through a hook set from above (qv_zpp/win_state_hook.h for the
#   windows' state that popups read, uilt/busy_hook.h for the busy
#   animation).
# - The panel sees the toolkit through lvgl/lvgl.h alone; inside lvgl/ the
#   graph is one-way: the text and file helpers with the fonts (misc/,
#   font/) at the bottom, then drawing, the objects' core (core/), the
#   widgets, the default theme that styles the widgets (themes/), the
#   decoders; lvgl.h and the start and end of the toolkit (lv_init) on top,
#   which hands the default theme to the core through a hook, so the core
#   never includes a widget.
# - The simulated board shares only the wire format with machine/: it
#   includes nothing of the panel.
# - kernel/: each module's glue includes its portable core (kernel/core/,
#   plain C without kernel headers); the kernel API comes in as <linux/...>,
#   in the tests the stand-in of kernel/standin/, which includes nothing of
#   ours.
GRAPH='
# layer       | folders and files in it                 | may include
platform      | platform/                               |
sim           | sim/                                    | platform
lvgl/base     | lvgl/misc/ lvgl/font/                   | platform
lvgl/draw     | lvgl/draw/                              | lvgl/base
lvgl/core     | lvgl/core/                              | lvgl/draw lvgl/base
lvgl/widgets  | lvgl/widgets/                           | lvgl/core lvgl/draw lvgl/base
lvgl/themes   | lvgl/themes/                            | lvgl/widgets lvgl/core
lvgl/libs     | lvgl/libs/                              | lvgl/widgets lvgl/core lvgl/draw lvgl/base
lvgl          | lvgl/                                   | lvgl/libs lvgl/themes lvgl/widgets lvgl/core lvgl/draw lvgl/base
uilt          | uilt/                                   | platform
qv_param_xml  | qv_param_xml/                           | uilt platform
drivers       | drivers/                                | lvgl uilt platform
machine       | machine/                                | drivers qv_param_xml uilt platform
libs/wifi     | libs/wifi/                              | platform
design        | design/                                 | machine drivers uilt platform
network       | network/                                | design machine uilt platform
lv_ctl        | lv_ctl/                                 | drivers lvgl uilt platform
qv_ctl        | qv_ctl/                                 | lv_ctl machine uilt
qv_zpp        | qv_zpp/                                 | lv_ctl design machine drivers lvgl qv_param_xml uilt platform
qv_top        | qv_top/                                 | qv_zpp lv_ctl design machine uilt
qv_pop        | qv_pop/                                 | qv_zpp qv_ctl lv_ctl network design machine drivers lvgl uilt platform
qv_bsp        | qv_bsp/                                 | qv_pop qv_zpp libs/wifi uilt platform
qv_win        | qv_win/                                 | qv_bsp qv_pop qv_zpp qv_ctl lv_ctl libs/wifi network design machine drivers lvgl qv_param_xml uilt platform
qv_main       | qv_main/                                | qv_win qv_bsp qv_pop qv_top qv_zpp lv_ctl network design machine drivers qv_param_xml uilt platform
tool          | tool/                                   | uilt platform
kernel/core   | kernel/core/                            |
kernel/standin | kernel/standin/                        |
kernel        | kernel/                                 | kernel/core
windows       | windows/                                |
resources     | resources/                              |
tests         | tests/                                  | *
bench         | bench/                                  | *
'
# Folders that need each other and so count as one folder for the circle
# check, one group a line: the toolkit's text layout measures with the
# fonts, and the fonts' shaping decodes UTF-8 with the text helpers.
JOINED='
lvgl/misc lvgl/font
'
set -euo pipefail
allow_unused=0
[ "${1:-}" = "--allow-unused" ] && { allow_unused=1; shift; }
top=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$top"

# every file of the tree (what an include may name), build trees left out
files=$(find . -path ./.git -prune -o -path './build*' -prune -o -type f -print | sed 's|^\./||' | sort)
sources=$(grep -E '\.(c|cc|cpp|h|hpp)$' <<< "$files" || true)

{
    printf '%s\n' "$GRAPH" | sed 's/^/G\t/'
    printf '%s\n' "$JOINED" | sed 's/^/J\t/'
    printf '%s\n' "$files" | sed 's/^/F\t/'
    # S <file> <line> <included name>
    if [ -n "$sources" ]; then
        tr '\n' '\0' <<< "$sources" |
            xargs -0 grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' |
            sed -E 's/^([^:]+):([0-9]+):[^"]*"([^"]+)".*/S\t\1\t\2\t\3/'
    fi
    printf '%s\n' "$sources" | sed 's/^/L\t/'
} | awk -F'\t' -v allow_unused="$allow_unused" '
function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
# "a/b/../c/./d" -> "a/c/d"; "" when it climbs out of the tree
function normalize(p,    n, parts, out, k, i) {
    n = split(p, parts, "/"); k = 0
    for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == "..") { if (k == 0) return ""; k--; continue }
        out[++k] = parts[i]
    }
    p = ""
    for (i = 1; i <= k; i++) p = p (i > 1 ? "/" : "") out[i]
    return p
}
function dirname(p,    i) { i = match(p, /\/[^\/]*$/); return i ? substr(p, 1, i - 1) : "" }
function layer_of(p,    m, best, len) {
    best = ""; len = 0
    for (m in member_layer)
        if (index(p, m) == 1 && length(m) > len) { best = member_layer[m]; len = length(m) }
    return best
}
# the include as the compiler finds it: beside the file first, then from the top
function resolve(from, name,    d, p) {
    d = dirname(from)
    p = normalize((d == "" ? "" : d "/") name)
    if (p in exists) return p
    p = normalize(name)
    if (p in exists) return p
    # not there yet (or generated): a bare or relative name lies beside the file
    if (index(name, "/") && substr(name, 1, 1) != ".") return normalize(name)
    return normalize((d == "" ? "" : d "/") name)
}
function allowed(a, b) { return a == b || (a SUBSEP "*") in edge || (a SUBSEP b) in edge }
# depth-first search for a circle among the folders the includes join
function folder_visit(d, depth,    n, next_dirs, i, t, j, path) {
    fstate[d] = 1
    fstack[depth] = d
    n = split(fadj[d], next_dirs, " ")
    for (i = 1; i <= n; i++) {
        t = next_dirs[i]
        if (fstate[t] == 1) {
            for (j = 0; fstack[j] != t; j++) {}
            path = ""
            for (; j <= depth; j++) path = path fstack[j] "/ -> "
            print "folder circle: " path t "/"
            for (j = depth; fstack[j] != t; j--) {}
            for (; j < depth; j++) print "    " fedge[fstack[j] SUBSEP fstack[j + 1]]
            print "    " fedge[d SUBSEP t]
            circles++
        } else if (fstate[t] == 0) {
            folder_visit(t, depth + 1)
        }
    }
    fstate[d] = 2
}
# depth-first search for a cycle among the allowed edges
function visit(l,    k, parts, n) {
    state[l] = 1
    for (k in edge) {
        split(k, parts, SUBSEP)
        if (parts[1] != l || parts[2] == "*" || parts[2] == l) continue
        n = parts[2]
        if (state[n] == 1) { print "include graph: cycle through " l " and " n; cycle = 1 }
        else if (state[n] == 0) visit(n)
    }
    state[l] = 2
}
$1 == "G" {
    line = $2
    if (line ~ /^[ \t]*(#|$)/) next
    split(line, col, "|")
    name = trim(col[1])
    layers[name] = 1
    n = split(trim(col[2]), m, /[ \t]+/)
    for (i = 1; i <= n; i++) member_layer[m[i]] = name
    n = split(trim(col[3]), m, /[ \t]+/)
    for (i = 1; i <= n; i++) if (m[i] != "") {
        edge[name SUBSEP m[i]] = 1
        if (m[i] != "*") used[m[i]] = name
    }
    next
}
$1 == "J" {
    n = split($2, m, /[ \t]+/)
    group = ""
    for (i = 1; i <= n; i++) if (m[i] != "") group = group (group == "" ? "" : "+") m[i]
    for (i = 1; i <= n; i++) if (m[i] != "") joined[m[i]] = group
    next
}
$1 == "F" { exists[$2] = 1; next }
$1 == "S" {
    from = layer_of($2)
    if (from == "") next  # reported once below
    target = resolve($2, $4)
    to = layer_of(target)
    if (to == "") { printf "%s:%s: includes \"%s\", which lies in no layer\n", $2, $3, $4; bad++; next }
    if (!allowed(from, to)) {
        printf "%s:%s: includes \"%s\": %s may not include %s\n", $2, $3, $4, from, to
        bad++
        next
    }
    if (from != to) hit[from SUBSEP to] = 1
    # the folders an allowed include joins (an upward one is reported above)
    fd = dirname($2); td = dirname(target)
    if (fd in joined) fd = joined[fd]
    if (td in joined) td = joined[td]
    if (fd != td && !((fd SUBSEP td) in fedge)) {
        fedge[fd SUBSEP td] = sprintf("%s:%s: includes \"%s\"", $2, $3, $4)
        fadj[fd] = fadj[fd] " " td
        if (!(fd in folders)) { folders[fd] = 1; folder_at[++nfolders] = fd }
        if (!(td in folders)) { folders[td] = 1; folder_at[++nfolders] = td }
    }
    next
}
$1 == "L" && $2 != "" {
    if (layer_of($2) == "") { printf "%s: lies in no layer of the include graph\n", $2; bad++ }
    next
}
END {
    for (l in used) if (!(l in layers)) { print "include graph: " used[l] " names an unknown layer " l; bad++ }
    for (l in layers) state[l] = 0
    for (l in layers) if (state[l] == 0) visit(l)
    if (cycle) bad++
    # in the order the sorted files first name them, so the report is stable
    for (i = 1; i <= nfolders; i++) fstate[folder_at[i]] = 0
    for (i = 1; i <= nfolders; i++) if (fstate[folder_at[i]] == 0) folder_visit(folder_at[i], 0)
    bad += circles
    if (!allow_unused)
        for (k in edge) {
            split(k, parts, SUBSEP)
            if (parts[2] == "*" || parts[1] == parts[2] || (k in hit)) continue
            print "include graph: " parts[1] " may include " parts[2] ", but no include does"; bad++
        }
    if (bad) { printf "include check: %d problem(s)\n", bad; exit 1 }
    print "include check: every include points downwards"
}'
