#!/usr/bin/env bash
# tovira-server stops on SIGTERM: it answers while running, then finishes and exits 0, saying so.
set -euo pipefail
server=$1
work=$2

# shellcheck source=tests/program/StartServer.sh
source "$(dirname "$0")/StartServer.sh"
start_server "$server" --access-log "$work/access.log"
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
