#!/usr/bin/env bash
# The game and a real tovira-server end to end: a forged document score is not listed, while
# the game's own bot play (its ticket fetched by the game, its record queued and uploaded at the
# play's end, replayed by the server's verifier) is, with its replayId; the record downloaded
# from the server replays headless to the listed score.
#   VerifiedGamePlay.sh TOVIRA_SERVER TOVIRA WORK
set -euo pipefail
server=$1
game=$2
work=$3

# shellcheck source=tests/program/StartServer.sh
source "$(dirname "$0")/StartServer.sh"
# A headless play runs far faster than the wall clock, which the too-fast check would refuse.
start_server "$server" --access-log off --ranking-cache-ms 0 --rate-limit 0 --address-rate-limit 0 \
  --play-time-tolerance off
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null || true' EXIT
base=http://127.0.0.1:$port
json() { python3 -c 'import json,sys; print(json.load(sys.stdin)[sys.argv[1]])' "$1"; }

forger=$(curl -sf --max-time 30 -X POST -H 'Content-Length: 0' "$base/v1/users")
id=$(json userId <<<"$forger")
token=$(json token <<<"$forger")
stored=$(curl -sf --max-time 30 -X PUT -H "Authorization: Bearer $token" -H 'Content-Type: application/json' \
  --data '{"name": "Forger", "score": 2147483647, "boss": 99}' "$base/v1/documents/Tovira/$id")
[ "$(json score <<<"$stored")" = 0 ] || { echo "a document write raised its own score: $stored"; exit 1; }

# The first run signs up and keeps tickets ahead; a later play takes one, and its record goes
# up when it beats the best the server knows (none yet). The queue is durable, so a run that
# ends before the upload went leaves it to the next.
listed=""
for run in 1 2 3 4; do
  "$game" --headless --bot --seconds 60 --server "$base" --data-dir "$work/game" \
    --summary-json "$work/run$run.json" 2>"$work/run$run.log" ||
    { echo "run $run failed"; tail -20 "$work/run$run.log"; exit 1; }
  curl -sf --max-time 30 -H "Authorization: Bearer $token" "$base/v1/ranking" >"$work/ranking.json"
  listed=$(python3 - "$work/ranking.json" <<'PY'
import json, sys
entries = json.load(open(sys.argv[1]))["entries"]
forged = [e for e in entries if e["score"] > 100000 or e.get("name") == "Forger"]
if forged:
    print("forged", json.dumps(forged)); sys.exit(0)
played = [e for e in entries if e.get("replayId")]
if played: print(played[0]["replayId"], played[0]["score"])
PY
)
  [ -z "$listed" ] || break
done
case "$listed" in
  "") echo "no verified play was listed after 4 runs"; cat "$work/ranking.json"; tail -20 "$work/run4.log"; exit 1 ;;
  forged*) echo "a forged score is listed: $listed"; exit 1 ;;
esac
read -r replay score <<<"$listed"
[ "$score" -gt 0 ] || { echo "the verified play scored $score"; exit 1; }

curl -sf --max-time 30 -H "Authorization: Bearer $token" -o "$work/best.tovira" "$base/v1/replays/$replay"
"$game" --headless --replay "$work/best.tovira" --summary-json "$work/replayed.json" 2>"$work/replay.log" ||
  { echo "the downloaded record did not replay"; cat "$work/replay.log"; exit 1; }
replayed=$(json score <"$work/replayed.json")
[ "$replayed" = "$score" ] || { echo "listed at $score, the downloaded record replays to $replayed"; exit 1; }
echo "verified play listed at $score with replay $replay; it replays to $replayed"
