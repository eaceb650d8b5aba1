// The games table at the foot of the installed page: sortable, with per-row actions in the host.
import { gameActions } from '../actions/actions.js';
import { NATIVE } from '../shell/bridge.js';
import { clientColor } from '../library/clients.js';
import { $, $$ } from '../shell/dom.js';
import { filtersActive } from '../library/filters.js';
import { esc, fmtBytes, fmtDate, fmtInt } from '../library/format.js';
import { ICONS } from '../shell/icons.js';
import { findGame, state, ui } from '../library/library.js';
import { clientChip, incompleteMark } from '../shell/marks.js';
import { gameKey } from '../library/paths.js';
import { onShelf, toggleShelf } from '../library/shelf.js';
import { nextSort, sortGames } from './table-sort.js';
import { RESET_BUTTON, noMatchText } from './no-match.js';

function actionsHtml(g) {
  const shelf = onShelf(g)
    ? `<button type="button" class="btn small ghost act-shelf" data-act="shelf" title="Remove from the shelf">${ICONS.check}<span class="lbl">On shelf</span></button>`
    : `<button type="button" class="btn small act-shelf" data-act="shelf" title="Add to the shelf">${ICONS.plus}<span class="lbl">Shelf</span></button>`;
  return (
    `<span class="acts" data-key="${esc(gameKey(g))}">`
    + `<button type="button" class="btn small primary act-play" data-act="play" title="${esc(`Launch ${g.name}`)}">${ICONS.play}<span class="lbl">Play</span></button>`
    + shelf
    + `<button type="button" class="btn small ghost" data-act="info" title="Game info">${ICONS.info}</button>`
    + `<button type="button" class="btn small ghost danger" data-act="uninstall" title="${esc(`Uninstall ${g.name}`)}">${ICONS.bin}</button>`
    + '</span>'
  );
}

// In the host the name opens the game's details, so the keyboard reaches them from the row's
// first stop; a click anywhere else on the row that is not one of its buttons does the same.
const nameHtml = (g) =>
  NATIVE && !g.provisional
    ? `<div class="gline"><button type="button" class="gname gopen" data-act="open" title="${esc(`Details of ${g.name}`)}">${esc(g.name)}</button>${incompleteMark(g)}</div>`
    : `<div class="gname">${esc(g.name)}${incompleteMark(g)}</div>`;

export function rowHtml(g, maxBytes) {
  const pathTip = g.from ? `${g.path} · found via ${g.from}` : g.path;
  const width = (((g.bytes || 0) / maxBytes) * 100).toFixed(1);
  return (
    (NATIVE ? `<tr data-key="${esc(gameKey(g))}">` : '<tr>')
    + `<td class="game">${nameHtml(g)}<div class="gpath" title="${esc(pathTip)}">${esc(g.path)}</div></td>`
    + `<td>${clientChip(g.client)}</td>`
    + `<td class="mono">${esc(g.drive)}</td>`
    + `<td class="r size"><span class="track"><span class="bar" style="width:${width}%;background:${clientColor(g.client)}"></span></span><span class="sz">${esc(fmtBytes(g.bytes))}</span></td>`
    + `<td class="r wide mono">${g.files == null ? '—' : esc(fmtInt(g.files))}</td>`
    + `<td class="wide">${esc(fmtDate(g.lastModified))}</td>`
    + `<td class="wide">${esc(fmtDate(g.lastPlayed))}</td>`
    + (NATIVE ? `<td class="r">${g.provisional ? '' : actionsHtml(g)}</td>` : '')
    + '</tr>'
  );
}

export const COLUMNS = NATIVE ? 8 : 7;

function emptyRow() {
  const text = noMatchText();
  const cell = text ? `<span>${esc(text)}</span>${RESET_BUTTON}` : 'No games match.';
  return `<tr class="none"><td colspan="${COLUMNS}"${text ? ' class="nomatch"' : ''}>${cell}</td></tr>`;
}

// A redraw writes the first rows at once and appends the rest in slices on the following turns
// of the event loop: parsing thousands of rows in one go would hold up every filter click,
// while the table sits at the foot of the page where the later rows are not yet in view.
export const FIRST_ROWS = 200;
const ROW_SLICE = 400;
let fillTimer = 0;
/** @type {Array<() => void>} */
let waitingForRows = [];

function rowsDone() {
  const waiting = waitingForRows;
  waitingForRows = [];
  for (const done of waiting) done();
}

/** Resolves once the table holds every row of its latest redraw. */
export function rowsWritten() {
  return new Promise((done) => {
    waitingForRows.push(done);
    if (!fillTimer) rowsDone();
  });
}

function writeRows(body, games) {
  clearTimeout(fillTimer);
  fillTimer = 0;
  if (!games.length) {
    body.innerHTML = emptyRow();
    rowsDone();
    return;
  }
  const sorted = sortGames(games, ui.sortKey, ui.sortDir);
  const maxBytes = Math.max(1, ...sorted.map((g) => g.bytes || 0));
  const slice = (from, to) =>
    sorted
      .slice(from, to)
      .map((g) => rowHtml(g, maxBytes))
      .join('');
  body.innerHTML = slice(0, FIRST_ROWS);
  const more = (from) => {
    if (from >= sorted.length) {
      fillTimer = 0;
      rowsDone();
      return;
    }
    fillTimer = setTimeout(() => {
      body.insertAdjacentHTML('beforeend', slice(from, from + ROW_SLICE));
      more(from + ROW_SLICE);
    }, 0);
  };
  more(FIRST_ROWS);
}

let lastShown = [];
let lastTotal = 0;

export function renderTable(games, totalCount) {
  lastShown = games;
  lastTotal = totalCount;
  writeRows($('#tbody'), games);
  for (const th of $$('#table th[data-k]')) {
    th.querySelector('.arrow')?.remove();
    const on = th.dataset.k === ui.sortKey;
    th.classList.toggle('on', on);
    if (on) th.setAttribute('aria-sort', ui.sortDir < 0 ? 'descending' : 'ascending');
    else th.removeAttribute('aria-sort');
    // The arrow sits in the header's button, so its focus ring takes it in; screen readers
    // have aria-sort and skip it.
    const label = th.querySelector('button') ?? th;
    if (on)
      label.insertAdjacentHTML(
        'beforeend',
        `<span class="arrow" aria-hidden="true">${ui.sortDir < 0 ? '▼' : '▲'}</span>`,
      );
  }
  const bytes = games.reduce((s, g) => s + (g.bytes || 0), 0);
  $('#tfoot').innerHTML =
    `<span>${esc(fmtInt(games.length))} of ${esc(fmtInt(totalCount))} games shown</span><span>${esc(fmtBytes(bytes))} in view</span>`;
  $('#tableSub').textContent = totalCount
    ? `${fmtInt(totalCount)} games across ${fmtInt(state.locations.length)} locations${filtersActive() ? `, ${fmtInt(games.length)} match the filters` : ''}`
    : '';
}

export function wireTable() {
  $('#table thead').addEventListener('click', (e) => {
    const th = e.target.closest('th[data-k]');
    if (!th) return;
    Object.assign(ui, nextSort(ui, th.dataset.k));
    // Sorting changes nothing but the table, so only the table is redrawn.
    renderTable(lastShown, lastTotal);
  });
  $('#tbody').addEventListener('click', (e) => {
    const btn = e.target.closest('button[data-act]');
    // A click on the row itself opens its details; one on another control, or the end of a text
    // selection, stays with what it was for.
    if (!btn && (e.target.closest('a, button, input, select') || document.getSelection()?.toString())) return;
    const act = !btn || btn.dataset.act === 'open' ? 'info' : btn.dataset.act;
    const key = (btn ? btn.closest('[data-key]') : e.target.closest('tr[data-key]'))?.dataset.key;
    if (!key) return;
    const game = findGame(key);
    // A game a running first scan announced is not in the library yet: nothing acts on it.
    if (!game || game.provisional) return;
    if (act === 'shelf') toggleShelf(game);
    else gameActions[act]?.(game);
  });
}
