#!/bin/sh
# The checking program against digest files changed in one place: every
# change below must make it fail, and a changed digest must be reported for
# exactly the runs and the case it belongs to.
# usage: checker_misses_nothing.sh CHECKER DIGESTS WORK_DIR
set -eu
checker=$1
digests=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
fail() { echo "checker test: $*" >&2; exit 1; }

"$checker" check "$digests" > baseline.txt || fail "the committed digests do not match: $(cat baseline.txt)"
platform=$(sed -n '1s/:.*//p' baseline.txt)
runs=$(grep -c ': matches (' baseline.txt)
cases=$(awk '$1 == "corpus" { print $3 }' "$digests")
first=$(awk '$1 == "case" { print $2; exit }' "$digests")
last=$(awk '$1 == "group" && seen { exit } $1 == "case" { seen = 1; name = $2 } END { print name }' "$digests")
groups=$(awk '$1 == "group" { print $2 }' "$digests")

# Changes of a digest file, from standard input to standard output; an
# empty group means every group.
flip_digest() {  # case [group]
    awk -v c="$1" -v g="${2:-}" '$1 == "group" { group = $2 }
        $1 == "case" && $2 == c && (g == "" || group == g) { d = substr($3, 1, 1); $3 = (d == "0" ? "1" : "0") substr($3, 2) }
        { print }'
}
flip_state() {  # case: the first word of the final state, in every group
    awk -v c="$1" '$1 == "case" && $2 == c { d = substr($5, 1, 1); $5 = (d == "0" ? "1" : "0") substr($5, 2) } { print }'
}
drop_case() {  # case [group]
    awk -v c="$1" -v g="${2:-}" '$1 == "group" { group = $2 } !($1 == "case" && $2 == c && (g == "" || group == g)) { print }'
}
drop_group() {  # group
    awk -v g="$1" '$1 == "group" { group = $2 } group != g { print }'
}
extra_case() {  # [group]: a copy of the last case under another name, after it
    awk -v c="$last" -v g="${1:-}" '$1 == "group" { group = $2 }
        { print } $1 == "case" && $2 == c && (g == "" || group == g) { $2 = "extra.case"; print }'
}
other_corpus() {
    awk '$1 == "corpus" { d = substr($2, 1, 1); $2 = (d == "0" ? "1" : "0") substr($2, 2) } { print }'
}
# The runs of this platform that a group holds, one "<deliverable> pc<N>" a line.
members() {  # group
    awk -v g="$1" -v p="$platform" '$1 == "group" { group = $2 }
        $1 == "member" && group == g { for (i = 4; i <= NF; ++i) if ($i == p) print $2, substr($3, 1, length($3) - 1) }' "$digests"
}

# Checks changed.txt: the checker fails, and `count` lines of its report
# match `pattern` (a count of -1: it refuses the file with a message).
expect() {  # what count pattern
    if "$checker" check changed.txt > out.txt 2> err.txt; then fail "$1: reported as matching: $(cat out.txt)"; fi
    if [ "$2" = -1 ]; then
        grep -q . err.txt || fail "$1: refused without a reason: $(cat out.txt)"
        return
    fi
    n=$(grep -c -- "$3" out.txt || true)
    [ "$n" = "$2" ] || fail "$1: $n lines, not $2, match '$3':
$(cat out.txt err.txt)"
}

# Every case's digest changed in every group in turn: every run differs in
# that case alone.
for c in $(awk '$1 == "group" && seen { exit } $1 == "case" { seen = 1; print $2 }' "$digests"); do
    flip_digest "$c" < "$digests" > changed.txt
    expect "digest of case $c" "$runs" ": DIFFERS in 1 of $cases cases; first $c: "
done

# The first and the last case of each group alone: its members differ in
# those two cases, every other run matches.
for g in $groups; do
    flip_digest "$first" "$g" < "$digests" | flip_digest "$last" "$g" > changed.txt
    n=$(($(members "$g" | wc -l)))
    expect "first and last case of group $g" "$n" ": DIFFERS in 2 of $cases cases; first $first: "
    members "$g" | while read -r m; do grep -q "^  $m: DIFFERS" out.txt || exit 1; done ||
        fail "group $g: a member is not reported: $(cat out.txt)"
    [ "$(grep -c ': matches (' out.txt)" = $((runs - n)) ] || fail "group $g: other runs affected: $(cat out.txt)"
done

# The final state block of the first and the last case.
for c in "$first" "$last"; do
    flip_state "$c" < "$digests" > changed.txt
    expect "final state of case $c" "$runs" ": DIFFERS in 1 of $cases cases; first $c: "
done

# Cases and groups missing or added, and another corpus. A group whose
# cases differ from the others' makes the file unreadable; cases that differ
# from the corpus's in every group, or another corpus, leave nothing to
# check against.
last_group=$(echo "$groups" | tail -n 1)
drop_case "$last" "$last_group" < "$digests" > changed.txt
expect "last case missing from group $last_group" -1
extra_case "$last_group" < "$digests" > changed.txt
expect "extra case in group $last_group" -1
drop_case "$last" < "$digests" > changed.txt
expect "last case missing from every group" 1 "corpus: NO REFERENCE: the digest file holds $((cases - 1)) cases"
drop_case "$first" < "$digests" > changed.txt
expect "first case missing from every group" 1 "corpus: NO REFERENCE: the digest file's case 1 is "
extra_case < "$digests" > changed.txt
expect "extra case in every group" 1 "corpus: NO REFERENCE: the digest file holds $((cases + 1)) cases"
drop_group "$last_group" < "$digests" > changed.txt
expect "group $last_group missing" "$(($(members "$last_group" | wc -l)))" ": NO REFERENCE: no reference digests"
other_corpus < "$digests" > changed.txt
expect "digest of another corpus" 1 "corpus: NO REFERENCE: the corpus is not the one"
echo "checker test passed: $runs runs, $cases cases, $(echo "$groups" | wc -l) groups"
