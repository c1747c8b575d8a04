#!/bin/sh
# Lists every relative link in the documentation that leads nowhere: a file or
# folder that does not exist, or a #fragment that names no heading of the
# file it points into (headings turned into anchors as the repository's web
# view does: lower case, spaces to hyphens, punctuation dropped, a repeated
# heading gets -1, -2, ...). Links to web addresses are not followed; text in
# code blocks and code spans is no link.
# usage: tools/check-doc-links.sh [FILE.md ...]    (default: README.md docs/*.md)
# Exits with 1 if any link is broken, 2 if a file to check is missing.
set -e
cd "$(dirname "$0")/.."
if [ $# -eq 0 ]; then
    set -- README.md docs/*.md
fi

# Prints "LINE<TAB>TARGET" for each link of a Markdown file.
links() {
    awk '
        /^[ \t]*(```|~~~)/ { fenced = !fenced; next }
        fenced { next }
        /^(    |\t)/ && previous_blank { next }     # an indented code block
        {
            previous_blank = ($0 ~ /^[ \t]*$/)
            line = $0
            gsub(/`[^`]*`/, "", line)                 # code spans
            if (match(line, /^ ? ? ?\[[^]]+\]:[ \t]+[^ \t]+/)) {   # [name]: target
                target = line
                sub(/^ ? ? ?\[[^]]+\]:[ \t]+/, "", target)
                sub(/[ \t].*$/, "", target)
                print NR "\t" target
                next
            }
            while (match(line, /\]\([^)]*\)/)) {
                target = substr(line, RSTART + 2, RLENGTH - 3)
                line = substr(line, RSTART + RLENGTH)
                sub(/^[ \t]*</, "", target); sub(/>[ \t]*$/, "", target)
                sub(/[ \t].*$/, "", target)               # a title after the address
                print NR "\t" target
            }
        }
    ' "$1"
}

# Prints the anchors of a Markdown file's headings, one a line.
anchors() {
    awk '
        /^[ \t]*(```|~~~)/ { fenced = !fenced; next }
        fenced { next }
        /^#+[ \t]/ {
            heading = $0
            sub(/^#+[ \t]+/, "", heading); sub(/[ \t]+#*[ \t]*$/, "", heading)
            heading = tolower(heading)
            gsub(/[^a-z0-9 _-]/, "", heading)
            gsub(/ /, "-", heading)
            if (heading in seen) print heading "-" seen[heading]++
            else { print heading; seen[heading] = 1 }
        }
    ' "$1"
}

list=$(mktemp)
trap 'rm -f "$list"' EXIT
broken=0
for file in "$@"; do
    if [ ! -f "$file" ]; then
        echo "$file: no such file" >&2
        exit 2
    fi
    dir=$(dirname "$file")
    tab=$(printf '\t')
    links "$file" > "$list"
    while IFS="$tab" read -r line target; do
        case $target in
            ''|*://*|mailto:*) continue ;;
        esac
        path=${target%%#*}
        fragment=
        case $target in *'#'*) fragment=${target#*#} ;; esac
        if [ -z "$path" ]; then
            resolved=$file
        else
            resolved=$dir/$path
        fi
        if [ ! -e "$resolved" ]; then
            echo "$file:$line: $target: no such file or folder ($resolved)"
            broken=1
            continue
        fi
        if [ -n "$fragment" ]; then
            case $resolved in
                *.md)
                    if ! anchors "$resolved" | grep -qxF -- "$fragment"; then
                        echo "$file:$line: $target: no heading #$fragment in $resolved"
                        broken=1
                    fi ;;
            esac
        fi
    done < "$list"
done
if [ $broken -eq 0 ]; then
    echo "every relative link of $# files resolves"
fi
exit $broken
