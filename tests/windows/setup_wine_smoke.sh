#!/bin/bash
# The cross-built installer under wine on a virtual X server: wine's drive E:
# is a temporary folder typed removable, the package lies beside Setup.exe
# in C:\pkg. A second copy started while the first runs ends by itself; the
# first shows its title, copies the package to E:\ when Install is pressed,
# writes the manifests last and ends once its "OK" box is closed. Every wait
# is for a state (a window, a process end), bounded only as a safety net.
# Exits 77 (ctest: skipped), with the reason, when the installer was not
# built or wine cannot run here.
#
#   setup_wine_smoke.sh <Setup.exe>
set -uo pipefail
exe=${1:-}
limit=120  # seconds, for any single wait

skip() {
    echo "SKIPPED: $*"
    exit 77
}
[ -n "$exe" ] && [ -f "$exe" ] || skip "the installer was not cross-built (i686-w64-mingw32-g++ missing)"
for tool in wine wineboot wineserver Xvfb xdotool sha256sum; do
    command -v "$tool" > /dev/null || skip "$tool is not installed"
done

work=$(mktemp -d /tmp/qv_setup_wine_XXXXXX)
xvfb_pid=""
setup_pid=""
cleanup() {
    [ -n "$setup_pid" ] && kill "$setup_pid" 2> /dev/null
    WINEPREFIX=$work/prefix wineserver -k 2> /dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null && wait "$xvfb_pid" 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*"
    [ -f "$work/setup.log" ] && sed 's/^/setup: /' "$work/setup.log" | tail -20
    exit 1
}

export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# a display of our own; Xvfb names it once it listens
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
timeout $limit bash -c "until [ -s '$work/display' ]; do kill -0 $xvfb_pid || exit 1; sleep 0.1; done" ||
    skip "Xvfb did not start: $(tail -1 "$work/xvfb.log")"
export DISPLAY=:$(head -1 "$work/display")

timeout $limit wineboot -i > "$work/wineboot.log" 2>&1 || skip "wine cannot run here: $(tail -1 "$work/wineboot.log")"
timeout $limit wineserver -w
[ -d "$WINEPREFIX/drive_c" ] || skip "wine made no C: drive"

# E: is a removable drive
mkdir -p "$work/usb"
ln -sfn "$work/usb" "$WINEPREFIX/dosdevices/e:"
timeout $limit wine reg add 'HKLM\Software\Wine\Drives' /v e: /t REG_SZ /d floppy /f > /dev/null 2>&1 ||
    fail "could not type drive E:"
timeout $limit wineserver -w

# the package beside the installer
pkg=$WINEPREFIX/drive_c/pkg
deep=QV3KA90N/deep/$(printf 'level_with_a_rather_long_folder_name_%02d/' 1 2 3 4 5 6)
mkdir -p "$pkg/QV3KA90N/res" "$pkg/Driver" "$pkg/$deep" "$pkg/QV3KA90N/empty"
cp "$exe" "$pkg/Setup.exe"
head -c 200000 /dev/urandom > "$pkg/QV3KA90N/QV3KA90N"
printf 'resource\n' > "$pkg/QV3KA90N/res/a.txt"
printf 'Chinese name\n' > "$pkg/QV3KA90N/res/说明.txt"
printf 'driver\n' > "$pkg/Driver/readme.txt"
printf 'deep\n' > "$pkg/${deep}file.txt"
# files whose names only contain the installer's are the package's
printf 'old installer\n' > "$pkg/OldSetup.exe.bak"
mkdir -p "$pkg/docs"
printf 'notes\n' > "$pkg/docs/NewSetup.exe.txt"
[ ${#deep} -gt 250 ] || fail "the deep folder is too short to need long paths"

window_named() {  # waits for a window whose whole name is $1; prints its id
    timeout $limit xdotool search --sync --onlyvisible --name "^$1\$" 2> /dev/null | head -1
}
press() {  # presses a key in a window
    timeout $limit xdotool windowfocus --sync "$1" && xdotool key --clearmodifiers "$2"
}

wine 'C:\pkg\Setup.exe' > "$work/setup.log" 2>&1 &
setup_pid=$!
main=$(window_named "Extract installation files")
[ -n "$main" ] || fail "the installer's window did not appear"
[ "$(xdotool getwindowname "$main")" = "Extract installation files" ] || fail "wrong title"

# a second copy ends at once and shows nothing
timeout $limit wine 'C:\pkg\Setup.exe' > "$work/second.log" 2>&1
rc=$?
[ $rc -ne 124 ] || fail "a second copy kept running"
[ "$(xdotool search --onlyvisible --name '^Extract installation files$' | wc -l)" -eq 1 ] ||
    fail "a second window appeared"
[ -z "$(xdotool search --onlyvisible --name '^Setup$')" ] || fail "the second copy showed a box"
echo "second copy ended by itself (status $rc)"

press "$main" space  # Install has the focus
box=$(window_named "Setup")
[ -n "$box" ] || fail "no final box after Install"

# the drive now holds the package, the installer left out, and the manifests
(cd "$pkg" && find . -type f ! -path ./Setup.exe -printf '%P\n' | LC_ALL=C sort) > "$work/want"
(cd "$work/usb" && find . -type f ! -name qv_manifest.txt -printf '%P\n' | LC_ALL=C sort) > "$work/got"
diff "$work/want" "$work/got" > "$work/diff" || fail "copied files differ: $(cat "$work/diff")"
while read -r f; do
    cmp -s "$pkg/$f" "$work/usb/$f" || fail "$f differs from the package"
done < "$work/want"
[ -d "$work/usb/QV3KA90N/empty" ] || fail "the empty folder was not made"

manifest_of() {  # the manifest expected for folder $1 of the drive
    # the manifests themselves (at the top and one level down) are not listed
    (cd "$work/usb/$1" && find . -type f -printf '%P\n' | grep -Ev '^([^/]*/)?qv_manifest\.txt$' |
        LC_ALL=C sort | while read -r f; do
        printf '%s %s %s\n' "$(sha256sum "$f" | cut -d' ' -f1)" "$(stat -c %s "$f")" "$f"
    done > "$work/lines"
    cat "$work/lines"
    echo "end $(wc -l < "$work/lines")")
}
for folder in . QV3KA90N Driver docs; do
    manifest_of "$folder" > "$work/manifest.want"
    cmp -s "$work/manifest.want" "$work/usb/$folder/qv_manifest.txt" ||
        fail "manifest of $folder: $(diff "$work/manifest.want" "$work/usb/$folder/qv_manifest.txt")"
done
[ -z "$(find "$work/usb" -name '*.qv_part' -o -name '*.tmp')" ] || fail "temporary files were left"
echo "copied $(wc -l < "$work/want") files with their manifests"

press "$box" Return
timeout $limit bash -c "while kill -0 $setup_pid 2> /dev/null; do sleep 0.1; done" || fail "the installer did not end"
setup_pid=""
echo "the installer ran end to end"
