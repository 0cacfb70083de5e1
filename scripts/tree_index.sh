#!/bin/bash
# Renews the file lists of docs/tree.md: between the lines
#   <!-- files of FOLDER/ -->  and  <!-- end of files -->
# every header of that folder (and its sub-folders) with the first sentence
# of its opening comment, the one every header of the tree begins with.
#
#   scripts/tree_index.sh [top of the tree]
set -euo pipefail
top=$(cd "${1:-$(dirname "$0")/..}" && pwd)
page="$top/docs/tree.md"
cd "$top"

# "- `path`: first sentence of the header's opening comment"
list() {
    # the stand-in's copies of the kernel API's headers are no code of ours to find
    git ls-files "$1" | grep '\.h$' | grep -v '/standin/include/' | sort | while read -r h; do
        # a "//" block, or a "/* ... */" block of C
        text=$(awk 'NR == 1 && /^\/\*/ { c = 1; next }
                    c && /\*\// { exit }
                    c { sub(/^ *\* ?/, ""); printf "%s ", $0; next }
                    /^\/\// { sub(/^\/\/ ?/, ""); printf "%s ", $0; next }
                    { exit }' "$h" |
            sed -E 's/  +/ /g; s/^ +| +$//g; s/([.!?])( |$).*/\1/')
        [ -n "$text" ] || text="(no opening comment)"
        printf -- '- `%s`: %s\n' "$h" "$text"
    done
}

out=$(mktemp)
trap 'rm -f "$out"' EXIT
folder=""
while IFS= read -r line; do
    if [[ $line =~ ^\<\!--\ files\ of\ (.+)\ --\>$ ]]; then
        folder=${BASH_REMATCH[1]}
        printf '%s\n' "$line" >> "$out"
        list "$folder" >> "$out"
        continue
    fi
    if [ -n "$folder" ]; then
        [ "$line" = "<!-- end of files -->" ] || continue
        folder=""
    fi
    printf '%s\n' "$line" >> "$out"
done < "$page"
[ -z "$folder" ] || { echo "tree_index: $folder has no end line" >&2; exit 1; }
cat "$out" > "$page"
