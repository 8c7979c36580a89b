#!/usr/bin/env bash
# Runs a command inside a private desktop session for the tests that need a display: Xvfb on a free
# display, a D-Bus session bus with the accessibility bus switched on, openbox, and gnome-keyring with a
# fresh, unlocked login collection. Every process it starts ends when the command ends; the command's
# exit status is the script's.
# Usage: tests/TestSupport/desktop-session.sh COMMAND [ARGUMENT...]
set -euo pipefail

if (($# == 0)); then
  echo "usage: $0 COMMAND [ARGUMENT...]" >&2
  exit 2
fi

# Inside the D-Bus session (the script runs itself again under dbus-run-session).
if [[ ${1-} == --inside-bus ]]; then
  shift
  started=()
  finish() {
    local pid
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
  }
  trap finish EXIT
  trap 'exit 130' INT TERM

  # The desktop's own menu starts nothing here: a right click on the empty desktop (a test's, or one
  # left open by a test and clicked by the next) would otherwise start whatever the system's menu lists,
  # an office suite or a terminal that outlives every test.
  mkdir -p "$XDG_CONFIG_HOME/openbox"
  printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
    '<openbox_menu xmlns="http://openbox.org/"><menu id="root-menu" label="Desktop"/></openbox_menu>' \
    >"$XDG_CONFIG_HOME/openbox/menu.xml"
  openbox --sm-disable >"$XDG_RUNTIME_DIR/openbox.log" 2>&1 &
  started+=($!)
  # An empty password on standard input makes (or unlocks) the login collection.
  printf '\n' | gnome-keyring-daemon --foreground --unlock --components=secrets >"$XDG_RUNTIME_DIR/keyring.log" 2>&1 &
  started+=($!)
  for _ in $(seq 1 100); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
      break
    fi
    sleep 0.1
  done
  # The accessibility bus starts on first demand; asking its address starts it, and the status switch
  # tells every toolkit to expose its widgets (Qt also needs its own switch to do so without a screen
  # reader registered).
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  "$@"
  exit $?
fi

runtime=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-session-XXXXXX")
chmod 700 "$runtime"
xvfb_pid=""
finish() {
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$runtime"
}
trap finish EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display and writes its number to the descriptor once it accepts connections.
# Without auto-repeat: a key that the tests' typing tool holds only because a loaded machine kept it
# from running (longer than the repeat delay) would otherwise reach the application twice, as no
# person's key press does.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -r 3>"$runtime/display" >"$runtime/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 200); do
  if [[ -s $runtime/display ]] && [[ $(tail -c 1 "$runtime/display" | od -An -c) == *'\n'* ]]; then break; fi
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    cat "$runtime/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
display=$(tr -d '[:space:]' <"$runtime/display")
if [[ -z $display ]]; then
  echo "desktop-session: Xvfb did not start" >&2
  exit 1
fi

# The session's own caches start empty, but Mesa's compiled shaders stay where the user's desktop keeps
# them: on this display's software GL, the first GTK 4 window of a session would otherwise compile them
# all again, seconds of work on a loaded machine, which a person's desktop does once.
shaders=${MESA_SHADER_CACHE_DIR:-${XDG_CACHE_HOME:-${HOME:-$runtime}/.cache}/mesa_shader_cache}
set +e
env DISPLAY=":$display" XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$runtime/data" \
  XDG_CONFIG_HOME="$runtime/config" XDG_CACHE_HOME="$runtime/cache" MESA_SHADER_CACHE_DIR="$shaders" \
  dbus-run-session -- "$0" --inside-bus "$@"
status=$?
set -e
exit "$status"
