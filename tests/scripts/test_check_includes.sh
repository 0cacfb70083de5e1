#!/bin/bash
# The include check on small trees made here: a tree whose includes point
# downwards passes; each upward include (the toolkit's core reaching a
# widget among them), a file in no layer and an include that climbs out of
# its folder into a layer above are reported; so is each edge of the graph
# that no include of the tree uses.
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
    'design/qv_draw.cpp:1: includes "qv_win/win_main.h": design may not include app' \
    'lvgl/misc/lv_txt.h:1: includes "../core/lv_obj.h": lvgl/base may not include lvgl/core' \
    'drivers/qv_fb.cpp:1: includes "lvgl/core/lv_obj.h": drivers may not include lvgl/core' \
    'lvgl/core/lv_theme.cpp:1: includes "../widgets/lv_btn.h": lvgl/core may not include lvgl/widgets' \
    'uilt/fs_opt.cpp:1: includes "../qv_zpp/qv_app.h": uilt may not include app' \
    'stray/x.cpp: lies in no layer of the include graph' \
    'include check: 7 problem(s)'; do
    grep -qxF -- "$want" <<< "$out" || fail "missing: $want"
done
echo "include check: clean tree passes, unused edges and seven faults reported"
