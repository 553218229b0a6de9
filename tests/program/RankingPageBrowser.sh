#!/usr/bin/env bash
# The ranking page in a real browser: a tovira-server filled with players (one named like a
# script), Debian's chromium headless loads the page, the rendered DOM shows every board with
# shared places and the names as text, and screenshots at a phone's and a laptop's size are
# taken (kept in WORK for a look).
#   RankingPageBrowser.sh TOVIRA_SERVER WORK
set -euo pipefail
server=$1
work=$2
browser=$(command -v chromium || true)
[ -n "$browser" ] || { echo "chromium is not installed (tools/install-deps test)"; exit 1; }

# shellcheck source=tests/program/StartServer.sh
source "$(dirname "$0")/StartServer.sh"
start_server "$server" --access-log off --ranking-cache-ms 0 --rate-limit 0 --address-rate-limit 0 \
  --trust-document-scores
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null || true' EXIT
base=http://127.0.0.1:$port

# name score boss
player() {
  local answer id token
  answer=$(curl -sf --max-time 30 -X POST -H 'Content-Length: 0' "$base/v1/users")
  id=$(python3 -c 'import json,sys; print(json.load(sys.stdin)["userId"])' <<<"$answer")
  token=$(python3 -c 'import json,sys; print(json.load(sys.stdin)["token"])' <<<"$answer")
  python3 -c 'import json,sys; print(json.dumps({"name": sys.argv[1], "score": int(sys.argv[2]), "boss": int(sys.argv[3])}))' \
    "$1" "$2" "$3" >"$work/doc.json"
  curl -sf --max-time 30 -X PUT -H "Authorization: Bearer $token" -H 'Content-Type: application/json' \
    --data-binary @"$work/doc.json" "$base/v1/documents/Tovira/$id" >/dev/null
}
player "Mio" 48210 7
player "<script>document.title='owned'</script>" 48210 3
player "Aoi & Ren" 31050 7
player "船長ハル" 22400 5
player "Captain Long-Name-That-Goes-On-And-On" 9800 2
for i in $(seq 1 20); do player "Sailor $i" $((9000 - i * 300)) $((i % 3)); done

chrome=(--headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update
  --disable-sync --user-data-dir="$work/profile" --virtual-time-budget=10000)
[ "$(id -u)" -ne 0 ] || chrome+=(--no-sandbox)
"$browser" "${chrome[@]}" --dump-dom "$base/" >"$work/dom.html" 2>"$work/chromium.log" ||
  { echo "chromium failed"; tail -20 "$work/chromium.log"; exit 1; }

python3 - "$work/dom.html" <<'PY'
import html.parser, sys

class Rows(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.body = None; self.row = None; self.cell = None; self.rows = {}; self.scripts = 0; self.title = ""
        self.in_title = False
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "tbody": self.body = a.get("id"); self.rows[self.body] = []
        elif tag == "tr" and self.body: self.row = []
        elif tag == "td" and self.row is not None: self.cell = ""
        elif tag == "script": self.scripts += 1
        elif tag == "title": self.in_title = True
    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None: self.row.append(self.cell.strip()); self.cell = None
        elif tag == "tr" and self.row is not None: self.rows[self.body].append(self.row); self.row = None
        elif tag == "tbody": self.body = None
        elif tag == "title": self.in_title = False
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
        if self.in_title: self.title += data

dom = open(sys.argv[1], encoding="utf-8").read()
p = Rows(); p.feed(dom)
score, boss = p.rows.get("score-rows", []), p.rows.get("boss-rows", [])
fail = []
if len(score) != 25: fail.append(f"score board has {len(score)} rows, not 25: {score[:3]}")
if score[:3] != [["1", "Mio", "48,210"], ["1", "<script>document.title='owned'</script>", "48,210"], ["3", "Aoi & Ren", "31,050"]]:
    fail.append(f"score board starts {score[:3]}")
if boss[:3] != [["1", "Mio", "7"], ["1", "Aoi & Ren", "7"], ["3", "船長ハル", "5"]]:
    fail.append(f"boss board starts {boss[:3]}")
if p.scripts != 1: fail.append(f"{p.scripts} script elements: a name became markup")
if "owned" in p.title: fail.append("a player's name ran as a script")
if "&lt;script&gt;document.title" not in dom: fail.append("the script-like name is not shown as text")
if fail:
    print("\n".join(fail)); sys.exit(1)
print(f"ranking page: {len(score)} score rows, {len(boss)} boss rows, names as text")
PY

for size in 390,844 1280,800; do
  "$browser" "${chrome[@]}" --hide-scrollbars --window-size=$size --screenshot="$work/ranking-${size/,/x}.png" "$base/" \
    >>"$work/chromium.log" 2>&1 || { echo "chromium could not take the $size screenshot"; exit 1; }
  [ -s "$work/ranking-${size/,/x}.png" ] || { echo "no $size screenshot"; exit 1; }
done
echo "screenshots: $work/ranking-390x844.png $work/ranking-1280x800.png"
