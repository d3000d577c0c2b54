#!/usr/bin/env bash
# Runs a command on an X screen of its own: a private Xvfb server on a
# display number it picks itself, so that tests run side by side (and the
# display xvfb-run gives the other tests) never share its pointer or its
# focus. With --window-manager, openbox runs on it first, as on every desktop:
# keyboard focus faults of hosted editors show only there. Without Xvfb (or,
# asked for, openbox and xprop) the command is not run and the test fails.
#
# Usage: run-on-own-screen.sh [--window-manager] COMMAND [ARGUMENT...]
set -uo pipefail

manage=0

if [ "${1:-}" = "--window-manager" ]; then
    manage=1
    shift
fi

tools="Xvfb"
[ "$manage" = 1 ] && tools="Xvfb openbox xprop"

for tool in $tools; do
    if ! command -v "$tool" > /dev/null; then
        echo "run-on-own-screen: $tool is not installed (see .ci/debian-packages)" >&2
        exit 1
    fi
done

scratch=$(mktemp -d)
server=""
manager=""

finish() {
    [ -n "$manager" ] && kill "$manager" 2> /dev/null && wait "$manager" 2> /dev/null
    [ -n "$server" ] && kill "$server" 2> /dev/null && wait "$server" 2> /dev/null
    rm -rf "$scratch"
}
trap finish EXIT

# Xvfb writes the display number it took once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$scratch/display" 2> "$scratch/xvfb.log" &
server=$!

for _ in $(seq 400); do
    [ -s "$scratch/display" ] && break
    kill -0 "$server" 2> /dev/null || break
    sleep 0.05
done

if [ ! -s "$scratch/display" ]; then
    echo "run-on-own-screen: Xvfb did not start" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
fi

export DISPLAY=":$(head -n 1 "$scratch/display")"
unset WAYLAND_DISPLAY

if [ "$manage" = 1 ]; then
    # A configuration and cache of its own, whatever the user's.
    export XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
    openbox --sm-disable > "$scratch/openbox.log" 2>&1 &
    manager=$!

    # The manager is running once it names its check window on the root.
    for _ in $(seq 400); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && break
        kill -0 "$manager" 2> /dev/null || break
        sleep 0.05
    done

    if ! xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id'; then
        echo "run-on-own-screen: openbox did not start on $DISPLAY" >&2
        cat "$scratch/openbox.log" >&2
        exit 1
    fi

    echo "run-on-own-screen: $DISPLAY with openbox"
else
    echo "run-on-own-screen: $DISPLAY without a window manager"
fi

"$@"
