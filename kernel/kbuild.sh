#!/bin/bash
# Builds gpiortc.ko and ctrlmap.ko with kbuild on a copy of this folder in
# OUT and checks their module information and the exported symbol. It only
# builds: nothing is ever loaded.
#
#   kernel/kbuild.sh OUT [KDIR [make arguments...]]
#
# KDIR (empty or left out) defaults to the newest of Debian's kernel
# headers (/usr/src/linux-headers-*-amd64, package linux-headers-amd64).
# For the panel, name its Linux 3.2 tree and add ARCH=arm
# CROSS_COMPILE=<prefix>; the tests add KCFLAGS=-Werror.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: kbuild.sh OUT [KDIR [make arguments...]]}
shift
kdir=${1:-}
[ $# -gt 0 ] && shift
if [ -z "$kdir" ]; then
    kdir=$(ls -d /usr/src/linux-headers-*-amd64 2>/dev/null | sort -V | tail -n 1 || true)
fi
if [ -z "$kdir" ] || [ ! -f "$kdir/Makefile" ]; then
    echo "kbuild.sh: no kernel build tree (install linux-headers-amd64 or name KDIR)" >&2
    exit 1
fi

rm -rf "$out"
mkdir -p "$out"
cp -r "$here/Kbuild" "$here/core" "$here/gpiortc" "$here/ctrlmap" "$out/"
make -s -C "$kdir" M="$out" -j2 "$@" modules

bad=0
# the module's information, as modinfo would print it
has_info() {
    if ! tr '\0' '\n' < "$out/$1" | grep -axF "$2" > /dev/null; then
        echo "kbuild.sh: $1 lacks \"$2\"" >&2
        bad=1
    fi
}
for info in "license=GPL" "author=pmas" "description=rtc Driver" "name=gpiortc"; do
    has_info gpiortc.ko "$info"
done
for info in "license=GPL" "author=pmas" "description=qv ioremap Driver" "name=ctrlmap"; do
    has_info ctrlmap.ko "$info"
done
if ! grep -qE $'^0x[0-9a-f]+\tds1302_disable\t.*gpiortc\tEXPORT_SYMBOL_GPL' "$out/Module.symvers"; then
    echo "kbuild.sh: gpiortc does not export ds1302_disable for GPL modules" >&2
    bad=1
fi
[ $bad = 0 ] && echo "kbuild.sh: gpiortc.ko and ctrlmap.ko built against $kdir"
exit $bad
