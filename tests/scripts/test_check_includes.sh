#!/bin/bash
# The include check on small trees made here: a tree whose includes point
# downwards passes; each upward include (the toolkit's core reaching a
# widget, a popup reaching a window among them), a file in no layer and an
# include that climbs out of its folder into a layer above are reported; so
# are a circle between two folders of one layer and one through three, and
# each edge of the graph that no include of the tree uses.
#   test_check_includes.sh <check_includes.sh>
set -u
check=$1
root=$(mktemp -d /tmp/qv_test_includes_XXXXXX)
trap 'rm -rf "$root"' EXIT
put() { mkdir -p "$root/$(dirname "$1")"; printf '%s\n' "$2" > "$root/$1"; }
fail() { echo "FAIL: $*"; echo "$out"; exit 1; }

put platform/qv_root.h '#pragma once'
put uilt/log.h '#include "platform/qv_root.h"'
put uilt/qv_gob.h '#include "uilt/log.h"'
put machine/qv_beep.cpp '#include "machine/qv_beep.h"
#include "uilt/qv_gob.h"
#include <vector>'
put machine/qv_beep.h '#include "uilt/log.h"'
put design/qv_stitch.cpp '#include "../machine/qv_beep.h"'
put lvgl/lvgl.h '#include "core/lv_obj.h"'
put lvgl/core/lv_obj.h '#include "../misc/lv_types.h"'
put lvgl/misc/lv_types.h '#pragma once'
put lvgl/widgets/lv_btn.h '#include "../core/lv_obj.h"'
put lvgl/themes/lv_theme_default.cpp '#include "../widgets/lv_btn.h"'
# the text helpers and the fonts need each other: one folder for the circle check
put lvgl/misc/lv_txt_shaped.h '#include "../font/lv_font.h"'
put lvgl/font/lv_font.h '#include "../misc/lv_types.h"'
put qv_zpp/qv_app.h '#include "lvgl/lvgl.h"'
put qv_pop/pop_kb.cpp '#include "qv_zpp/qv_app.h"'
put qv_win/win_main.cpp '#include "lvgl/lvgl.h"
#include "design/qv_stitch.h"'
put tests/machine/test_beep.cpp '#include "qv_win/win_main.h"'
out=$("$check" --allow-unused "$root" 2>&1) || fail "a clean tree is refused"

# the small tree uses few edges of the graph: each other one is reported
out=$("$check" "$root" 2>&1) && fail "unused edges pass"
for want in \
    'include graph: sim may include platform, but no include does' \
    'include graph: machine may include drivers, but no include does'; do
    grep -qxF -- "$want" <<< "$out" || fail "missing: $want"
done
grep -qF 'include graph: machine may include uilt' <<< "$out" && fail "a used edge is reported"

put machine/qv_link.cpp '#include "design/qv_stitch.h"'
put design/qv_draw.cpp '#include "qv_win/win_main.h"'
put lvgl/misc/lv_txt.h '#include "../core/lv_obj.h"'
put drivers/qv_fb.cpp '#include "lvgl/core/lv_obj.h"'
put lvgl/core/lv_theme.cpp '#include "../widgets/lv_btn.h"'
put uilt/fs_opt.cpp '#include "../qv_zpp/qv_app.h"'
put stray/x.cpp '#include "uilt/log.h"'
out=$("$check" --allow-unused "$root" 2>&1) && fail "upward includes pass"
for want in \
    'machine/qv_link.cpp:1: includes "design/qv_stitch.h": machine may not include design' \
    'design/qv_draw.cpp:1: includes "qv_win/win_main.h": design may not include qv_win' \
    'lvgl/misc/lv_txt.h:1: includes "../core/lv_obj.h": lvgl/base may not include lvgl/core' \
    'drivers/qv_fb.cpp:1: includes "lvgl/core/lv_obj.h": drivers may not include lvgl/core' \
    'lvgl/core/lv_theme.cpp:1: includes "../widgets/lv_btn.h": lvgl/core may not include lvgl/widgets' \
    'uilt/fs_opt.cpp:1: includes "../qv_zpp/qv_app.h": uilt may not include qv_zpp' \
    'stray/x.cpp: lies in no layer of the include graph' \
    'include check: 7 problem(s)'; do
    grep -qxF -- "$want" <<< "$out" || fail "missing: $want"
done

# a popup that reaches the window above it closes a circle of floors
rm -rf "$root/machine/qv_link.cpp" "$root/design/qv_draw.cpp" "$root/lvgl/misc/lv_txt.h" "$root/drivers" \
    "$root/lvgl/core/lv_theme.cpp" "$root/uilt/fs_opt.cpp" "$root/stray"
put qv_win/win_pattern_zmk.h '#include "qv_zpp/qv_app.h"'
put qv_pop/pop_kb.cpp '#include "qv_zpp/qv_app.h"
#include "qv_win/win_pattern_zmk.h"'
out=$("$check" --allow-unused "$root" 2>&1) && fail "a popup including a window passes"
for want in \
    'qv_pop/pop_kb.cpp:2: includes "qv_win/win_pattern_zmk.h": qv_pop may not include qv_win' \
    'include check: 1 problem(s)'; do
    grep -qxF -- "$want" <<< "$out" || fail "missing: $want"
done

# folders of one layer (the tests') that include one another in a circle,
# two directly and three through each other
put qv_pop/pop_kb.cpp '#include "qv_zpp/qv_app.h"'
put tests/a/fixture_a.h '#include "tests/b/fixture_b.h"'
put tests/b/fixture_b.h '#include "platform/qv_root.h"'
put tests/b/test_b.cpp '#include "tests/a/fixture_a.h"'
put tests/c/fixture_c.h '#include "tests/d/fixture_d.h"'
put tests/d/fixture_d.h '#include "tests/e/fixture_e.h"'
put tests/e/fixture_e.h '#include "tests/c/fixture_c.h"'
out=$("$check" --allow-unused "$root" 2>&1) && fail "folder circles pass"
for want in \
    'folder circle: tests/a/ -> tests/b/ -> tests/a/' \
    '    tests/a/fixture_a.h:1: includes "tests/b/fixture_b.h"' \
    '    tests/b/test_b.cpp:1: includes "tests/a/fixture_a.h"' \
    'folder circle: tests/c/ -> tests/d/ -> tests/e/ -> tests/c/' \
    '    tests/c/fixture_c.h:1: includes "tests/d/fixture_d.h"' \
    '    tests/d/fixture_d.h:1: includes "tests/e/fixture_e.h"' \
    '    tests/e/fixture_e.h:1: includes "tests/c/fixture_c.h"' \
    'include check: 2 problem(s)'; do
    grep -qxF -- "$want" <<< "$out" || fail "missing: $want"
done
grep -qF 'folder circle: lvgl' <<< "$out" && fail "the joined toolkit folders are reported"
echo "include check: clean tree passes; unused edges, seven faults, a popup reaching a window and two folder circles reported"
