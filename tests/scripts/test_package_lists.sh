#!/bin/bash
# The main command installs only scripts/debian-packages.txt: the release
# tree without the tests, configured here, finds each library, program and
# file it needs in a package of that list (or one those packages depend on).
# The finds that are optional (the compiler cache, clang-format, the
# installer's cross compiler) are left out; they only add targets.
#   test_package_lists.sh <top of the tree>
set -u
top=$1
build=$(mktemp -d /tmp/qv_test_packages_XXXXXX)
trap 'rm -rf "$build"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

env -u QV_ROOT cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_TESTS=OFF \
    > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; fail "the release tree does not configure"; }
grep -q 'tests/' "$build/CMakeFiles/TargetDirectories.txt" && fail "the tests are configured with QV_BUILD_TESTS=OFF"

pkgs=$(grep -v -e '^#' -e '^$' "$top/scripts/debian-packages.txt")
# shellcheck disable=SC2086
closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances $pkgs 2>/dev/null | grep -v -e '^ ' -e '^<' | sed 's/:.*//' | sort -u)
[ -n "$closure" ] || fail "apt-cache gave no dependencies of the list"

found=0
while IFS='=' read -r name path; do
    case "$name" in QV_CCACHE:*|CLANG_FORMAT:*|QV_MINGW_CXX:*) continue ;; esac
    [ -e "$path" ] || continue
    case "$path" in "$top"/*|"$build"/*|/usr/local|/usr/local/*) continue ;; esac
    owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | head -1 | cut -d: -f1)
    [ -n "$owner" ] || owner=$(dpkg -S "$path" 2>/dev/null | head -1 | cut -d: -f1)
    [ -n "$owner" ] || fail "$name=$path belongs to no package"
    grep -qxF "$owner" <<< "$closure" || fail "$name=$path comes from $owner, which the main command does not install"
    found=$((found + 1))
done < <(grep -E '^[A-Za-z_0-9]+:(FILEPATH|PATH)=/' "$build/CMakeCache.txt")
[ $found -ge 10 ] || fail "only $found files found in the cache"
echo "package lists: the $found files the release tree found come from the main command's packages"
