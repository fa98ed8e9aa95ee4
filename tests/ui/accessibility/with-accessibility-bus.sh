#!/usr/bin/env bash
# Runs a command as a screen reader's user would run the program: on a private
# X display, with a private session bus and the session's accessibility bus
# (AT-SPI), and with Qt's accessibility bridge on.
set -euo pipefail
if [ "$#" -eq 0 ]; then
  echo "usage: $0 command [arguments...]" >&2
  exit 2
fi
launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  if [ -x "$candidate" ]; then launcher="$candidate"; break; fi
done
if [ -z "$launcher" ]; then
  echo "$0: at-spi-bus-launcher not found (package at-spi2-core)" >&2
  exit 2
fi
export TOVANA_ATSPI_LAUNCHER="$launcher"
exec xvfb-run -a -s "-screen 0 1600x1200x24" dbus-run-session -- bash -c '
  set -euo pipefail
  "$TOVANA_ATSPI_LAUNCHER" --launch-immediately &
  launcher_pid=$!
  trap "kill $launcher_pid 2>/dev/null || true" EXIT
  gdbus wait --session --timeout 20 org.a11y.Bus
  QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
' with-accessibility-bus "$@"
