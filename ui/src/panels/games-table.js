// The games table at the foot of the installed page: sortable, with per-row actions in the host.
import { gameActions } from '../actions/actions.js';
import { NATIVE } from '../shell/bridge.js';
import { clientColor } from '../library/clients.js';
import { $, $$ } from '../shell/dom.js';
import { filtersActive } from '../library/filters.js';
import { esc, fmtBytes, fmtDate, fmtInt } from '../library/format.js';
import { ICONS } from '../shell/icons.js';
import { driveText, findGame, state, ui } from '../library/library.js';
import { clientChip, incompleteMark, runningMark } from '../shell/marks.js';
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
    ? `<div class="gline"><button type="button" class="gname gopen" data-act="open" title="${esc(`Details of ${g.name}`)}">${esc(g.name)}</button>${incompleteMark(g)}${runningMark(g)}</div>`
    : `<div class="gname">${esc(g.name)}${incompleteMark(g)}${runningMark(g)}</div>`;

export function rowHtml(g, maxBytes) {
  const pathTip = g.from ? `${g.path} · found via ${g.from}` : g.path;
  const width = (((g.bytes || 0) / maxBytes) * 100).toFixed(1);
  return (
    (NATIVE ? `<tr data-key="${esc(gameKey(g))}">` : '<tr>')
    + `<td class="game">${nameHtml(g)}<div class="gpath" title="${esc(pathTip)}">${esc(g.path)}</div></td>`
    + `<td>${clientChip(g.client)}</td>`
    + `<td class="mono">${esc(driveText(g.drive))}</td>`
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

// A redraw writes the first rows at once and the others only as they are needed: when the
// table's end comes near the view, when the keyboard focus moves into its last drawn rows, and
// all of them when the user opens the browser's find (which searches only what is drawn).
// Thousands of rows written up front would take the page's thread for most of a second after
// start and again after every filter click, while the table sits at the foot of the page. The
// sort, the filters and the search work on the games, so they reach every row all the same.
export const FIRST_ROWS = 200;
const ROW_SLICE = 200;
// How far below the view the table's end may lie before more rows are drawn: a screen or two
// ahead of a user scrolling, so a row is drawn before it comes into view.
const DRAW_AHEAD_PX = 1600;
// Focus this many rows from the last drawn one draws the next slice, so Tab never runs out.
const FOCUS_AHEAD_ROWS = 20;

/** The latest redraw's rows in order, and how many of them are drawn. */
let rows = { sorted: /** @type {any[]} */ ([]), maxBytes: 1, drawn: 0 };

/** Draws the rows up to `to` (at most all), after those already drawn. */
export function drawRowsTo(to) {
  const end = Math.min(to, rows.sorted.length);
  if (end <= rows.drawn) return;
  const html = rows.sorted
    .slice(rows.drawn, end)
    .map((g) => rowHtml(g, rows.maxBytes))
    .join('');
  rows.drawn = end;
  $('#tbody').insertAdjacentHTML('beforeend', html);
}

/** Draws slices until the table's end lies beyond the reach below the view. */
function drawNearView() {
  const foot = $('#tfoot');
  while (rows.drawn < rows.sorted.length && foot.getBoundingClientRect().top < innerHeight + DRAW_AHEAD_PX)
    drawRowsTo(rows.drawn + ROW_SLICE);
}

function writeRows(body, games) {
  if (!games.length) {
    rows = { sorted: [], maxBytes: 1, drawn: 0 };
    body.innerHTML = emptyRow();
    return;
  }
  const sorted = sortGames(games, ui.sortKey, ui.sortDir);
  // A redraw draws as many rows as the user had reached, so the place they scrolled or tabbed
  // to is drawn again and the focus kept across the redraw finds its control.
  const reached = Math.max(FIRST_ROWS, rows.drawn);
  rows = { sorted, maxBytes: Math.max(1, ...sorted.map((g) => g.bytes || 0)), drawn: 0 };
  body.innerHTML = '';
  drawRowsTo(reached);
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

const findKey = (e) => ((e.ctrlKey || e.metaKey) && !e.altKey && e.key.toLowerCase() === 'f') || e.key === 'F3';

export function wireTable() {
  // The browser's find bar opens on these keys, before it searches: every row is drawn first.
  document.addEventListener(
    'keydown',
    (e) => {
      if (findKey(e)) drawRowsTo(Infinity);
    },
    true,
  );
  if (typeof IntersectionObserver === 'function')
    new IntersectionObserver((seen) => seen.some((s) => s.isIntersecting) && drawNearView(), {
      rootMargin: `0px 0px ${DRAW_AHEAD_PX}px 0px`,
    }).observe($('#tfoot'));
  $('#tbody').addEventListener('focusin', (e) => {
    const row = /** @type {HTMLElement} */ (e.target).closest('tr');
    if (row instanceof HTMLTableRowElement && row.sectionRowIndex >= rows.drawn - FOCUS_AHEAD_ROWS)
      drawRowsTo(rows.drawn + ROW_SLICE);
  });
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
