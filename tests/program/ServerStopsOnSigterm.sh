#!/usr/bin/env bash
# tovira-server stops on SIGTERM: it answers while running, then finishes and exits 0, saying so.
set -euo pipefail
server=$1
work=$2
rm -rf "$work" && mkdir -p "$work"
port=$((41000 + RANDOM % 9000))
"$server" --data-dir "$work/data" --listen 127.0.0.1:$port --access-log "$work/access.log" 2>"$work/stderr" &
pid=$!
for _ in $(seq 100); do
  curl -sf "http://127.0.0.1:$port/healthz" >/dev/null 2>&1 && break
  sleep 0.05
done
curl -sf "http://127.0.0.1:$port/readyz" | grep -q ready || { echo "not ready"; cat "$work/stderr"; exit 1; }
# A sign-up in flight when the signal comes (its body not sent yet) is still answered.
exec 3<>/dev/tcp/127.0.0.1/$port
printf 'POST /v1/users HTTP/1.1\r\nHost: test\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n' >&3
sleep 0.3
kill -TERM $pid
sleep 0.3
printf '{}' >&3
cat <&3 >"$work/signup.txt"
exec 3>&-
grep -q '^HTTP/1.1 201' "$work/signup.txt" || { echo "the request in flight was not answered: $(cat "$work/signup.txt")"; exit 1; }
sed -n 's/.*\({.*}\).*/\1/p' "$work/signup.txt" >"$work/signup.json"
status=0
wait $pid || status=$?
[ $status -eq 0 ] || { echo "exit status $status"; exit 1; }
grep -q '"stopping on signal 15' "$work/access.log" || { echo "no stopping note"; cat "$work/access.log"; exit 1; }
grep -q '"message":"stopped"' "$work/access.log" || { echo "no stopped note"; cat "$work/access.log"; exit 1; }
if grep -q "$(sed 's/.*"token":"\([^"]*\)".*/\1/' "$work/signup.json")" "$work/access.log"; then
  echo "the token is in the access log"
  exit 1
fi
echo "stopped cleanly"
