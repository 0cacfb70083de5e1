#!/bin/bash
# The pages a newcomer reads first hold to the tree: every path of the tree
# that README.md and docs/*.md name in backticks exists (a folder as
# "name/", a pattern with "*" matching at least one file), the folder table
# of docs/architecture.md has a row for every top-level folder of the code,
# and each row's "may include" is what scripts/check_includes.sh allows
# that folder's layers.
#   test_docs.sh <top of the tree>
set -u
top=$1
cd "$top" || exit 1
bad=0
problem() { echo "$*"; bad=$((bad + 1)); }

# ---- the paths ----------------------------------------------------------------
tops=$(git ls-files 2>/dev/null | cut -d/ -f1 | sort -u)
[ -n "$tops" ] || tops=$(ls)
while IFS=: read -r page token; do
    case "$token" in
    *' '* | /* | '<'* | '$'* | -* | build/* | *'<'* | *'>'* | *'='* | *'%'* | *'"'* | *'('*) continue ;;
    */*) ;;
    *) continue ;;
    esac
    first=${token%%/*}
    if ! grep -qxF -- "$first" <<< "$tops"; then
        problem "$page: \`$token\` does not start at a folder of the tree"
        continue
    fi
    case "$token" in
    *'*'*) compgen -G "$token" > /dev/null || problem "$page: \`$token\` matches no file" ;;
    */) [ -d "$token" ] || problem "$page: \`$token\` is no folder" ;;
    *) [ -e "$token" ] || problem "$page: \`$token\` does not exist" ;;
    esac
done < <(for f in README.md docs/*.md; do
    grep -o '`[^`]*`' "$f" | tr -d '`' | sed "s|^|$f:|"
done | sort -u)

# ---- the folder table against the include graph --------------------------------
graph=$(sed -n "/^GRAPH='/,/^'/p" scripts/check_includes.sh | sed '1d;$d')
expected=$(awk -F'|' '
function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
function top_of(p) { sub(/\/.*/, "", p); return p }
/^[ \t]*(#|$)/ { next }
{
    name = trim($1); split(trim($2), m, /[ \t]+/); t[name] = top_of(m[1]); deps[name] = trim($3)
}
END {
    for (l in t) {
        n = split(deps[l], d, /[ \t]+/)
        for (i = 1; i <= n; i++) {
            if (d[i] == "") continue
            if (d[i] == "*") { all[t[l]] = 1; continue }
            if (t[d[i]] != t[l]) may[t[l] SUBSEP t[d[i]]] = 1
        }
        seen[t[l]] = 1
    }
    for (f in seen) {
        s = ""
        if (f in all) s = "*"
        else for (k in may) { split(k, p, SUBSEP); if (p[1] == f) s = s " " p[2] }
        print f ":" s
    }
}' <<< "$graph" | while IFS=: read -r f s; do
    echo "$f:$(tr ' ' '\n' <<< "$s" | grep -v '^$' | sort | tr '\n' ' ')"
done | sort)
table=$(sed -n '/^## The folders/,/^## /p' docs/architecture.md | grep '^| `' | awk -F'|' '
function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
{
    f = trim($2); gsub(/[`\/]/, "", f)
    c = trim($4)
    if (c == "anything") { print f ":*"; next }
    s = ""
    while (match(c, /`[^`]*`/)) {
        x = substr(c, RSTART + 1, RLENGTH - 2); sub(/\/$/, "", x); s = s " " x
        c = substr(c, RSTART + RLENGTH)
    }
    print f ":" s
}' | while IFS=: read -r f s; do
    if [ "$s" = "*" ]; then echo "$f:* "; else echo "$f:$(tr ' ' '\n' <<< "$s" | grep -v '^$' | sort | tr '\n' ' ')"; fi
done | sort)
while IFS=: read -r f want; do
    got=$(grep "^$f:" <<< "$table" | cut -d: -f2-)
    if ! grep -q "^$f:" <<< "$table"; then
        problem "docs/architecture.md: the folder table has no row for $f/"
    elif [ "$got" != "$want" ]; then
        problem "docs/architecture.md: $f/ may include \"$got\" by the table, \"$want\" by the include graph"
    fi
done <<< "$expected"
while IFS=: read -r f _; do
    grep -q "^$f:" <<< "$expected" || problem "docs/architecture.md: $f/ is a row of the table but no layer of the graph"
done <<< "$table"

if [ $bad -gt 0 ]; then
    echo "docs check: $bad problem(s)"
    exit 1
fi
echo "docs check: every path named exists; the folder table matches the include graph"
