#!/bin/sh
# The merge step of regenerate.sh groups results that agree and refuses
# results that must agree and do not: one deliverable on two platforms, and a
# build without x87 code at its two x87 precisions.
# usage: merge_refuses_disagreement.sh CHECKER WORK_DIR
set -eu
checker=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work"
fail() { echo "merge test: $*" >&2; exit 1; }

"$checker" compute --only line1/K6,line3/GENERIC > here.txt
sed 's/^result [^ ]*/result i386-linux/' here.txt > other.txt
"$checker" merge agree.txt here.txt other.txt > merge.log || fail "results that agree were refused: $(cat merge.log)"
grep -q "^8 runs in 3 groups" merge.log || fail "unexpected grouping: $(cat merge.log)"

# Flips the first digit of the digest of one result line.
flip() {  # pattern file
    awk -v pattern="$1" '!done && $0 ~ pattern { d = substr($6, 1, 1); $6 = (d == "0" ? "1" : "0") substr($6, 2); done = 1 } { print }' "$2"
}
refused() {  # what files...
    what=$1
    shift
    if "$checker" merge refused.txt "$@" > merge.log 2>&1; then fail "$what was merged"; fi
    grep -q "they must agree" merge.log || fail "$what: no reason given: $(cat merge.log)"
}
# K6 on one platform only.
flip " line1/K6 pc64 " other.txt > changed.txt
refused "K6 differing between platforms" here.txt changed.txt
# An SSE2 build whose results depend on the x87 precision, alike on both platforms.
flip " line3/GENERIC pc53 " here.txt > here-changed.txt
flip " line3/GENERIC pc53 " other.txt > other-changed.txt
refused "an SSE2 build differing between precisions" here-changed.txt other-changed.txt
echo "merge test passed"
