# Shell functions for the tests, sourced: reading the bundle's generated
# presets.ttl, which holds one "[ lv2:symbol ... ; pset:value ... ]" per line.

# The names of a plugin's presets.
preset_names() {  # presets.ttl plugin-uri
    sed -n "s|^<$2:preset:\\(.*\\)>\$|\\1|p" "$1"
}

# "symbol value" lines of one preset's port values.
preset_values() {  # presets.ttl preset-uri
    awk -v uri="<$2>" '
        $0 == uri { inside = 1; next }
        inside && /lv2:symbol/ {
            symbol = $0; sub(/.*lv2:symbol "/, "", symbol); sub(/".*/, "", symbol)
            value = $0; sub(/.*pset:value /, "", value); sub(/ .*/, "", value)
            print symbol, value
        }
        inside && / \.$/ { exit }' "$1"
}
