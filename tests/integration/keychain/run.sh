#!/bin/sh
# Runs the keychain test executable ($1, further arguments passed on) inside a
# private D-Bus session with an unlocked gnome-keyring serving the Secret
# Service. Everything lives in a temporary home that is removed afterwards;
# the keyring daemon is stopped by its process id. Exit 77 = tools missing.
set -u

exe="$1"
shift

for tool in dbus-run-session gnome-keyring-daemon dbus-send timeout; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "run.sh: $tool not found; skipping" >&2
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tovana-keychain.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/home" "$work/config" "$work/data" "$work/cache" "$work/run"
chmod 700 "$work/run"

HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/run" \
timeout 80 dbus-run-session -- sh -c '
    exe="$1"; shift
    printf "%s" "tovana-keyring-test" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
    keyring=$!
    # Wait (at most 10 s) for the Secret Service to appear on the bus.
    tries=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; do
        tries=$((tries + 1))
        if [ "$tries" -ge 100 ] || ! kill -0 "$keyring" 2>/dev/null; then
            echo "run.sh: the Secret Service did not start" >&2
            kill "$keyring" 2>/dev/null
            exit 1
        fi
        sleep 0.1
    done
    "$exe" "$@"
    rc=$?
    kill "$keyring" 2>/dev/null
    wait "$keyring" 2>/dev/null
    exit $rc
' sh "$exe" "$@"
