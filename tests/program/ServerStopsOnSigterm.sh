#!/usr/bin/env bash
# tovira-server stops on SIGTERM: it answers while running, then finishes and exits 0, saying so.
# Every step waits for what it needs to see (with a generous bound for a loaded machine)
# instead of sleeping a guessed time.
set -euo pipefail
server=$1
work=$2

# Polls a command every 50 ms for up to 60 seconds.
wait_for() {
  for _ in $(seq 1200); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}
serving() { grep -q 'serving on' "$work/stderr" || ! kill -0 "$pid" 2>/dev/null; }

# The port is drawn below the kernel's range for outgoing connections, and drawn again if
# someone else holds it: the server says it is serving only once it has bound its own.
for attempt in 1 2 3 4 5; do
  rm -rf "$work" && mkdir -p "$work"
  port=$((20000 + RANDOM % 12000))
  "$server" --data-dir "$work/data" --listen 127.0.0.1:$port --access-log "$work/access.log" 2>"$work/stderr" &
  pid=$!
  wait_for serving || { echo "the server neither served nor stopped"; cat "$work/stderr"; exit 1; }
  grep -q 'serving on' "$work/stderr" && break
  wait $pid || true
  grep -q 'cannot listen' "$work/stderr" || { echo "the server did not start"; cat "$work/stderr"; exit 1; }
done
grep -q 'serving on' "$work/stderr" || { echo "no free port"; cat "$work/stderr"; exit 1; }
curl -sf --max-time 30 "http://127.0.0.1:$port/readyz" | grep -q ready || { echo "not ready"; cat "$work/stderr"; exit 1; }

# SIGHUP reopens the log (a rotation moved it away) and the server goes on serving.
mv "$work/access.log" "$work/access.log.1"
kill -HUP $pid
reopened() { [ -f "$work/access.log" ]; }
wait_for reopened || { echo "SIGHUP did not reopen the log"; exit 1; }
curl -sf --max-time 30 "http://127.0.0.1:$port/healthz" >/dev/null || { echo "not serving after SIGHUP"; exit 1; }
logged() { grep -q '"route":"/healthz"' "$work/access.log"; }
wait_for logged || { echo "the request after SIGHUP went to the old file"; cat "$work/access.log"; exit 1; }

# A sign-up in flight when the signal comes (its body not sent yet) is still answered. The
# server's "100 Continue" shows it has the request in hand before the signal is sent.
exec 3<>/dev/tcp/127.0.0.1/$port
printf 'POST /v1/users HTTP/1.1\r\nHost: test\r\nContent-Type: application/json\r\nContent-Length: 2\r\nExpect: 100-continue\r\nConnection: close\r\n\r\n' >&3
read -r -t 60 interim <&3 || { echo "no answer to the request's head"; exit 1; }
[[ $interim == "HTTP/1.1 100 Continue"* ]] || { echo "unexpected interim answer: $interim"; exit 1; }
read -r -t 60 _ <&3
kill -TERM $pid
# The body goes once the server is stopping: it has noted the signal and takes no new connections.
stopping() { grep -q '"stopping on signal 15' "$work/access.log"; }
refusing() { ! (exec 4<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; }
wait_for stopping || { echo "no stopping note"; cat "$work/access.log"; exit 1; }
wait_for refusing || { echo "still taking connections after the signal"; exit 1; }
printf '{}' >&3
timeout 60 cat <&3 >"$work/signup.txt" || true
exec 3>&-
grep -q '^HTTP/1.1 201' "$work/signup.txt" || { echo "the request in flight was not answered: $(cat "$work/signup.txt")"; exit 1; }
sed -n 's/.*\({.*}\).*/\1/p' "$work/signup.txt" >"$work/signup.json"
status=0
wait $pid || status=$?
[ $status -eq 0 ] || { echo "exit status $status"; exit 1; }
grep -q '"message":"stopped"' "$work/access.log" || { echo "no stopped note"; cat "$work/access.log"; exit 1; }
token=$(sed 's/.*"token":"\([^"]*\)".*/\1/' "$work/signup.json")
[ -n "$token" ] || { echo "no token in the answer: $(cat "$work/signup.txt")"; exit 1; }
# -e: a token may begin with a dash.
if grep -qF -e "$token" "$work/access.log"; then
  echo "the token is in the access log"
  exit 1
fi

# With the access log off, the server's own notes still go to the standard error.
rm -rf "$work/quiet" && mkdir -p "$work/quiet"
"$server" --data-dir "$work/quiet" --listen 127.0.0.1:$((port + 1)) --access-log off 2>"$work/quiet/stderr" &
pid=$!
quiet_serving() { grep -q 'serving on' "$work/quiet/stderr"; }
wait_for quiet_serving || { echo "the quiet server did not start"; cat "$work/quiet/stderr"; exit 1; }
kill -TERM $pid
wait $pid || { echo "the quiet server's exit status"; exit 1; }
grep -q '"stopping on signal 15' "$work/quiet/stderr" || { echo "--access-log off silenced the notes"; cat "$work/quiet/stderr"; exit 1; }
echo "stopped cleanly"
