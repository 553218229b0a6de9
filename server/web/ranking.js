// Fills the two boards from the server's public ranking. Names come from players: they are
// only ever set as text, never as markup.
"use strict";

const boards = [
  { by: "score", rows: "score-rows" },
  { by: "boss", rows: "boss-rows" },
];
const placeClass = { 1: "first", 2: "second", 3: "third" };

function cell(className, text) {
  const td = document.createElement("td");
  td.className = className;
  td.textContent = text;
  return td;
}

function note(tbody, text) {
  const tr = document.createElement("tr");
  tr.className = "note";
  const td = cell("", text);
  td.colSpan = 3;
  tr.append(td);
  tbody.replaceChildren(tr);
}

function fill(tbody, entries) {
  if (!Array.isArray(entries) || entries.length === 0) {
    note(tbody, "No records yet. Be the first!");
    return;
  }
  const rows = entries.map((entry) => {
    const tr = document.createElement("tr");
    const place = Number(entry.place);
    if (placeClass[place]) tr.className = placeClass[place];
    const placeCell = document.createElement("td");
    placeCell.className = "place";
    const badge = document.createElement("span");
    badge.textContent = String(place);
    placeCell.append(badge);
    const name = typeof entry.name === "string" && entry.name !== "" ? entry.name : "—";
    const nameCell = cell("name", "");
    // A record's replay, where the server has one: a link on the name.
    if (typeof entry.record === "string" && entry.record.startsWith("/")) {
      const link = document.createElement("a");
      link.href = entry.record;
      link.textContent = name;
      nameCell.append(link);
    } else {
      nameCell.textContent = name;
    }
    tr.append(placeCell, nameCell, cell("value", Number(entry.value).toLocaleString("en-US")));
    return tr;
  });
  tbody.replaceChildren(...rows);
}

async function load(board) {
  const tbody = document.getElementById(board.rows);
  try {
    const answer = await fetch("/v1/public/ranking?by=" + board.by, { cache: "no-store" });
    if (!answer.ok) throw new Error("HTTP " + answer.status);
    const body = await answer.json();
    fill(tbody, body.entries);
  } catch (error) {
    note(tbody, "The ranking cannot be reached right now (" + error.message + ").");
  }
}

function refresh() {
  boards.forEach(load);
}

refresh();
setInterval(refresh, 30000);
