# Sourced by the editor tests: a display server (Xvfb) and a JACK server
# (dummy driver) of the test's own, each started and ended by its process id.
#   start_display WORKDIR     sets DISPLAY, xvfb_pid
#   start_jack WORKDIR        sets JACK_DEFAULT_SERVER, jackd_pid
#   stop_session              ends everything started here (also on exit)
xvfb_pid=
jackd_pid=
session_pids=

stop_pid() {  # pid
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || return 0
    for _ in $(seq 30); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
    kill -9 "$1" 2>/dev/null || true
}

stop_session() {
    for pid in $session_pids; do stop_pid "$pid"; done
    stop_pid "$jackd_pid"
    stop_pid "$xvfb_pid"
    session_pids= jackd_pid= xvfb_pid=
}

start_display() {  # workdir
    rm -f "$1/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$1/display" > "$1/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$1/display" ] && break; sleep 0.05; done
    [ -s "$1/display" ] || { cat "$1/xvfb.log"; echo "FAIL: no display server"; exit 1; }
    DISPLAY=:$(cat "$1/display")
    export DISPLAY
}

start_jack() {  # workdir
    JACK_DEFAULT_SERVER=gatecomp-editor-$$
    JACK_NO_START_SERVER=1
    export JACK_DEFAULT_SERVER JACK_NO_START_SERVER
    jackd --no-realtime -d dummy -r 48000 -p 256 > "$1/jackd.log" 2>&1 &
    jackd_pid=$!
    for _ in $(seq 100); do jack_lsp > /dev/null 2>&1 && return 0; sleep 0.1; done
    cat "$1/jackd.log"; echo "FAIL: no JACK server"; exit 1
}

# Runs a command in the background as part of the session: its pid in $!.
session_start() {
    "$@" &
    session_pids="$session_pids $!"
}

# The window id of the first window with this exact name, waiting for it.
wait_window() {  # name seconds
    for _ in $(seq $(( $2 * 10 ))); do
        id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
