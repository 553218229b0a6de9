# Sourced by the program tests that run a real tovira-server. Every step waits for what it
# needs to see (with a generous bound for a loaded machine) instead of sleeping a guessed time.

# Polls a command every 50 ms for up to 60 seconds.
wait_for() {
  for _ in $(seq 1200); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}
serving() { grep -q 'serving on' "$work/stderr" || ! kill -0 "$pid" 2>/dev/null; }

# start_server SERVER OPTION…: a fresh $work, the server in the background on a free port
# ($port, $pid), its standard error in $work/stderr. The port is drawn below the kernel's range
# for outgoing connections, and drawn again if someone else holds it: the server says it is
# serving only once it has bound its own.
start_server() {
  local server=$1
  shift
  for attempt in 1 2 3 4 5; do
    rm -rf "$work" && mkdir -p "$work"
    port=$((20000 + RANDOM % 12000))
    "$server" --data-dir "$work/data" --listen 127.0.0.1:$port "$@" 2>"$work/stderr" &
    pid=$!
    wait_for serving || { echo "the server neither served nor stopped"; cat "$work/stderr"; exit 1; }
    grep -q 'serving on' "$work/stderr" && return 0
    wait $pid || true
    grep -q 'cannot listen' "$work/stderr" || { echo "the server did not start"; cat "$work/stderr"; exit 1; }
  done
  echo "no free port"
  cat "$work/stderr"
  exit 1
}
