# Shared by the benchmarks that work the window program through its test
# driver (src/shell/uidriver.h): source it, then call
#   drive SOCKET COMMAND          one driver command; prints its answer ("err" when none)
#   advance SOCKET CLICK SHOWN    clicks CLICK until the item SHOWN is there (bounded)

# One driver command, its answer on standard output.
drive() {
  python3 - "$1" "$2" <<'PY'
import socket, sys
try:
    s = socket.socket(socket.AF_UNIX)
    s.settimeout(5)
    s.connect(sys.argv[1])
    s.sendall((sys.argv[2] + "\n").encode())
    data = b""
    while not data.endswith(b"\n"):
        chunk = s.recv(4096)
        if not chunk:
            break
        data += chunk
    print(data.decode().strip())
except OSError:
    print("err")
PY
}

# Clicks $2 until the item $3 shows (bounded).
advance() {
  local sock="$1" i
  for ((i = 0; i < 60; i++)); do
    [[ "$(drive "$sock" "prop $3 objectName")" == ok* ]] && return 0
    drive "$sock" "click $2" >/dev/null
    sleep 0.5
  done
  return 1
}
