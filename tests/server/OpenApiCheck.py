#!/usr/bin/env python3
"""Sends every request that server/openapi.json documents to a real tovira-server and checks
each answer against the document: its status is one the operation lists, its type the listed
one, and a JSON body valid against the listed schema (python3-jsonschema). Fails when an
operation of the document was never sent, or the server answers something undocumented.

    OpenApiCheck.py TOVIRA_SERVER OPENAPI_JSON WORK_DIR
"""
import json
import os
import random
import re
import shutil
import subprocess
import sys
import time
import urllib.error
import urllib.request

import jsonschema

server, document_path, work = sys.argv[1], sys.argv[2], sys.argv[3]
document = json.load(open(document_path, encoding="utf-8"))


def resolve(node):
    """The schema with every local $ref replaced by what it names (ours are not recursive)."""
    if isinstance(node, dict):
        if "$ref" in node:
            target = document
            for part in node["$ref"].lstrip("#/").split("/"):
                target = target[part]
            return resolve(target)
        return {k: resolve(v) for k, v in node.items()}
    if isinstance(node, list):
        return [resolve(v) for v in node]
    return node


operations = {}
for template, item in document["paths"].items():
    pattern = "^" + re.sub(r"\{[^}]+\}", "[^/]+", template) + "$"
    for method, op in item.items():
        if method in ("get", "put", "post", "delete", "patch"):
            operations[(template, method.upper())] = (re.compile(pattern), op)


def operation_of(method, path):
    # A literal template wins over one with parameters.
    matches = [(t, op) for (t, m), (rx, op) in operations.items() if m == method and rx.match(path)]
    matches.sort(key=lambda m: m[0].count("{"))
    return matches[0] if matches else (None, None)


sent = set()
statuses = set()
failures = []
jsonschema.Draft202012Validator.check_schema(resolve(document["components"]["schemas"]["Document"]))


def call(method, path, body=None, token=None, raw=None, ctype="application/json"):
    data = raw if raw is not None else (json.dumps(body).encode() if body is not None else None)
    req = urllib.request.Request(base + path, data=data, method=method)
    if data is not None or method in ("POST", "PUT"):
        req.add_header("Content-Type", ctype)
        if data is None:
            req.add_header("Content-Length", "0")
    if token:
        req.add_header("Authorization", "Bearer " + token)
    try:
        with urllib.request.urlopen(req, timeout=30) as answer:
            status, ctype, text = answer.status, answer.headers.get("Content-Type", ""), answer.read()
    except urllib.error.HTTPError as error:
        status, ctype, text = error.code, error.headers.get("Content-Type", ""), error.read()
    template, op = operation_of(method, path.split("?")[0])
    where = f"{method} {path} -> {status}"
    if op is None:
        failures.append(f"{where}: not in the document")
        return status, None
    sent.add((template, method))
    statuses.add((template, method, str(status)))
    response = op["responses"].get(str(status))
    if response is None:
        failures.append(f"{where}: status not documented (documented: {sorted(op['responses'])})")
        return status, None
    parsed = None
    for media, content in response.get("content", {}).items():
        if not ctype.startswith(media):
            failures.append(f"{where}: type {ctype!r}, documented {media!r}")
            continue
        schema = resolve(content.get("schema", {}))
        if media == "application/json":
            try:
                parsed = json.loads(text)
            except ValueError:
                failures.append(f"{where}: not JSON: {text[:80]!r}")
                continue
        else:
            parsed = text.decode("utf-8")
        try:
            jsonschema.Draft202012Validator(schema).validate(parsed)
        except jsonschema.ValidationError as error:
            failures.append(f"{where}: {error.message} at {list(error.absolute_path)}")
    return status, parsed


# A server of its own, on a port drawn below the kernel's range for outgoing connections.
for attempt in range(5):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    port = random.randint(20000, 31999)
    stderr = open(os.path.join(work, "stderr"), "w")
    process = subprocess.Popen([server, "--data-dir", os.path.join(work, "data"), "--listen", f"127.0.0.1:{port}",
                                "--access-log", "off", "--ranking-cache-ms", "0",
                                # the bot plays faster than real time
                                "--play-time-tolerance", "off"], stderr=stderr)
    for _ in range(1200):
        if "serving on" in open(os.path.join(work, "stderr")).read() or process.poll() is not None:
            break
        time.sleep(0.05)
    if "serving on" in open(os.path.join(work, "stderr")).read():
        break
    process.wait()
else:
    sys.exit("tovira-server did not start: " + open(os.path.join(work, "stderr")).read())
base = f"http://127.0.0.1:{port}"

try:
    _, a = call("POST", "/v1/users")
    _, b = call("POST", "/v1/users")
    call("GET", "/v1/users/me", token=a["token"])
    call("GET", "/v1/users/me")
    doc = f"/v1/documents/Tovira/{a['userId']}"
    call("PUT", doc, {"name": "Mio", "score": 500, "boss": 2, "coin": 40, "ship0": 1}, a["token"])
    call("PUT", doc, {"score": -1}, a["token"])
    call("PUT", f"/v1/documents/Tovira/{b['userId']}", {"score": 1}, a["token"])
    call("PUT", f"/v1/documents/Other/{a['userId']}", {"score": 1}, a["token"])
    call("PUT", doc, raw=json.dumps({"name": "x" * 5000}).encode(), token=a["token"])
    call("GET", doc, token=a["token"])
    call("GET", f"/v1/documents/Tovira/{b['userId']}", token=a["token"])
    call("GET", f"/v1/documents/Tovira/{b['userId']}", token=b["token"])
    call("GET", "/v1/ranking?by=score&limit=10", token=a["token"])
    call("GET", "/v1/ranking?by=coin", token=a["token"])
    call("GET", "/v1/ranking/place?by=boss", token=a["token"])
    call("GET", "/v1/ranking/place?by=score", token=b["token"])
    call("GET", "/v1/ranking/place?by=x", token=b["token"])
    call("GET", "/v1/ranking/count?by=score&above=100", token=a["token"])
    call("GET", "/v1/ranking/count?by=score&above=many", token=a["token"])
    call("GET", "/v1/public/ranking?by=score")
    call("GET", "/v1/public/ranking?by=boss")
    call("GET", "/v1/public/ranking?by=coin")
    call("GET", "/v1/config")
    event = {"uuid": "6f1c2d3e-8a4b-4c5d-9e6f-0a1b2c3d4e5f", "kind": "analytics", "name": "stage_start",
             "params": {"stage_id": 3}, "time": 1766505600000}
    call("POST", "/v1/events", {"events": [event, event]}, a["token"])
    call("POST", "/v1/events", {"events": [{"uuid": "x", "kind": "other", "name": "?"}]}, a["token"])
    for path in ("/", "/ranking.css", "/ranking.js", "/healthz", "/readyz", "/metrics"):
        call("GET", path)
    _, rotated = call("POST", "/v1/auth/rotate", token=b["token"])
    call("POST", "/v1/auth/rotate", token=b["token"])
    call("POST", "/v1/auth/revoke", token=rotated["token"])
    call("POST", "/v1/auth/revoke", token=rotated["token"])
    # A play: its ticket, the bot's record of it made by the game built beside the server (which
    # verifies its own version by default), the upload and the kept record.
    game = os.path.join(os.path.dirname(os.path.abspath(server)), "tovira")
    call("POST", "/v1/plays", {"seed": 1}, a["token"])
    call("POST", "/v1/plays")
    # The bot may score nothing on a seed drawn at random: tickets until one play scores.
    verified = None
    for attempt in range(20):
        _, ticket = call("POST", "/v1/plays", {}, a["token"])
        record_file = os.path.join(work, f"play-{attempt}.tovira")
        subprocess.run([game, "--headless", "--scene", "play", "--bot", "--seed", str(ticket["seed"]), "--seconds",
                        "120", "--data-dir", os.path.join(work, f"game-{attempt}"), "--record", record_file],
                       check=True, stdout=subprocess.DEVNULL)
        record = open(record_file, "rb").read()
        play = f"/v1/plays/{ticket['playId']}"
        if attempt == 0:
            call("PUT", play, raw=b"garbage", token=a["token"], ctype="application/octet-stream")
        _, verified = call("PUT", play, raw=record, token=a["token"], ctype="application/octet-stream")
        if verified and "replayId" in verified:
            break
    call("PUT", play, raw=record + b"\n", token=a["token"], ctype="application/octet-stream")
    call("PUT", play, raw=record, ctype="application/octet-stream")
    call("PUT", play, raw=b"x" * (256 * 1024 + 1), token=a["token"], ctype="application/octet-stream")
    call("GET", "/v1/ranking?by=score", token=a["token"])
    call("GET", "/v1/public/ranking?by=score")
    if verified and "replayId" in verified:
        _, downloaded = call("GET", f"/v1/replays/{verified['replayId']}", token=a["token"])
        if downloaded != record.decode():
            failures.append("GET /v1/replays: not the record uploaded")
    else:
        failures.append(f"PUT {play}: no replayId in {verified}")
    call("GET", "/v1/replays/none", token=a["token"])
    call("GET", "/v1/replays/none")
    # Past the default burst of one address: the limit's answer is documented too.
    for _ in range(60):
        if call("GET", "/v1/public/ranking")[0] == 429:
            break
finally:
    process.terminate()
    process.wait()

missing = sorted(f"{m} {t}" for (t, m) in operations if (t, m) not in sent)
if missing:
    failures.append("never sent: " + ", ".join(missing))
if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"openapi: {len(sent)} operations, {len(statuses)} (operation, status) pairs, every answer as documented")
