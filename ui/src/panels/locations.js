// Location cards grouped by launcher. Their buttons and path field are handled by the scanning
// module through `locationActions`.
import { locationActions } from '../actions/actions.js';
import { clientColor, clientName, clientSlot } from '../library/clients.js';
import { refresh } from '../library/changes.js';
import { $ } from '../shell/dom.js';
import { walkCardButtons } from '../shell/keys.js';
import { filtersActive } from '../library/filters.js';
import { esc, fmtBytes, fmtDate, fmtInt, plural, textOrder } from '../library/format.js';
import { driveText, state } from '../library/library.js';
import { clientChip } from '../shell/marks.js';
import { driveOf } from '../library/paths.js';
import { notCheckedHead, notCheckedOf } from '../library/unseen.js';
import { NATIVE } from '../shell/bridge.js';
import { undoableFrom } from '../scan/relocate.js';

// Where a location's games came from, in the words of the mode the page runs in: the desktop
// host runs the scanner itself, so "script" and "browser" would name nothing the user did there.
const SOURCE_TEXT = { browser: 'Scanned in browser', import: 'Imported from script' };
const HOST_SOURCE_TEXT = { browser: 'Added from a folder', import: 'Found by the automatic check' };

export const sourceText = (source, native = NATIVE) => (native ? HOST_SOURCE_TEXT : SOURCE_TEXT)[source] ?? 'Manual';

/**
 * The path: plain text with "Relocate…" in the desktop host, where the folder dialog moves a
 * location; a field in a browser, where paths can only be typed (checked on change).
 */
function pathHtml(loc, native) {
  if (native) {
    return (
      `<div class="lpath"><span class="path" title="${esc(loc.path)}">${esc(loc.path)}</span>`
      + '<button type="button" class="btn small ghost" data-act="relocate" tabindex="-1">Relocate…</button></div>'
    );
  }
  return `<input class="path" data-act="path" value="${esc(loc.path)}" title="Edit the full path of this location" aria-label="Location path" spellcheck="false">`;
}

function undoHtml(loc, native) {
  const from = undoableFrom(loc);
  if (!from) return '';
  return (
    `<p class="lmoved">Moved from <span class="mono">${esc(from)}</span>`
    + ` <button type="button" class="btn small ghost" data-act="undo"${native ? ' tabindex="-1"' : ''}>Undo</button></p>`
  );
}

export const canPickFolders = () => typeof globalThis.showDirectoryPicker === 'function';

function cardHtml(loc, t, ref, active, picker, native) {
  const total = Array.isArray(loc.games) ? loc.games.length : 0;
  const count = active && t.n !== total ? `${fmtInt(t.n)} of ${fmtInt(total)}` : fmtInt(t.n);
  const meta = [`${count} ${plural(t.n, 'game')}`, `${fmtInt(t.files)} files`];
  if (loc.scannedAt) meta.push(`Scanned ${fmtDate(loc.scannedAt)}`);
  // In the host a card is one Tab stop, its buttons reached with the arrows (wireLocations), so
  // the keyboard passes two dozen locations on its way to the games in as many presses.
  const stop = native
    ? ` tabindex="0" role="group" aria-label="${esc(`${clientName(loc.client)} location ${loc.path}`)}" aria-keyshortcuts="ArrowDown"`
    : '';
  const inner = native ? ' tabindex="-1"' : '';
  const rescan =
    loc.source === 'browser' && picker
      ? `<button type="button" class="btn small" data-act="rescan"${inner}>Rescan</button>`
      : '';
  const mark = notCheckedOf(loc);
  const note = mark
    ? `<p class="lnote" title="${esc(mark.reason)}"><b>${notCheckedHead(mark)}</b> ${esc(mark.reason)}</p>`
    : '';
  return (
    `<div class="loc" data-loc="${esc(loc.id)}" style="--c:${clientColor(loc.client)}"${stop}>`
    + `<div class="lhead">${clientChip(loc.client)}<span class="lsize">${esc(fmtBytes(t.bytes))}</span></div>`
    + pathHtml(loc, native)
    + `<div class="lbar"><span style="width:${((t.bytes / ref) * 100).toFixed(1)}%"></span></div>`
    + `<div class="lmeta">${meta.map(esc).join(' · ')}</div>${note}${undoHtml(loc, native)}`
    + `<div class="lfoot"><span>${esc(sourceText(loc.source, native))}</span><span class="spacer"></span>${rescan}`
    + `<button type="button" class="btn small ghost danger" data-act="remove"${inner}>Remove</button></div></div>`
  );
}

export function locationsHtml(games, { active = filtersActive(), picker = canPickFolders(), native = NATIVE } = {}) {
  const sums = new Map();
  for (const g of games) {
    const t = sums.get(g.locId) ?? { bytes: 0, files: 0, n: 0 };
    t.bytes += g.bytes || 0;
    t.files += g.files || 0;
    t.n++;
    sums.set(g.locId, t);
  }
  const zero = { bytes: 0, files: 0, n: 0 };
  const listed = state.locations.filter((l) => !active || sums.has(l.id));
  if (!listed.length) {
    return `<div class="empty-viz">${active ? 'No location matches the current filters.' : 'No locations yet. Scan a folder, add one manually, or import a scan file.'}</div>`;
  }
  const tOf = (l) => sums.get(l.id) ?? zero;
  const ref = Math.max(1, ...listed.map((l) => tOf(l).bytes));
  const groups = new Map();
  for (const l of listed) {
    const group = groups.get(l.client);
    if (group) group.push(l);
    else groups.set(l.client, [l]);
  }
  return [...groups.entries()]
    .sort(([a], [b]) => clientSlot(a) - clientSlot(b) || textOrder().compare(clientName(a), clientName(b)))
    .map(([client, locs]) => {
      locs.sort((a, b) => tOf(b).bytes - tOf(a).bytes);
      const drives = [...new Set(locs.map((l) => driveOf(l.path, state.drives)))].map(driveText);
      const n = locs.reduce((s, l) => s + tOf(l).n, 0);
      const bytes = locs.reduce((s, l) => s + tOf(l).bytes, 0);
      const summary =
        `<b>${locs.length}</b> install ${plural(locs.length, 'folder')} on <b>${drives.length}</b> ${plural(drives.length, 'drive')}`
        + ` · <b>${fmtInt(n)}</b> ${plural(n, 'game')} · <b>${esc(fmtBytes(bytes))}</b>`;
      return (
        `<div class="lgroup"><div class="lgh">${clientChip(client)}<span class="lsum">${summary}</span>`
        + `<span class="ltags">${drives.map((d) => `<span class="tag">${esc(d)}</span>`).join('')}</span></div>`
        + `<div class="lcards">${locs.map((l) => cardHtml(l, tOf(l), ref, active, picker, native)).join('')}</div></div>`
      );
    })
    .join('');
}

const isPathField = (el) => !!el?.matches?.('input[data-act="path"]');
let held = false;

export function renderLocations(games) {
  const box = $('#locs');
  // Background work redraws at any moment; a path being typed would lose its text, so the cards
  // wait until the user leaves the field.
  if (isPathField(document.activeElement) && box.contains(document.activeElement)) {
    held = true;
    return;
  }
  box.innerHTML = locationsHtml(games);
}

export function wireLocations() {
  const box = $('#locs');
  const dispatch = (e, act) => {
    const card = e.target.closest('.loc');
    const loc = card && state.locations.find((l) => l.id === card.dataset.loc);
    if (loc) locationActions[act]?.(loc, e.target);
  };
  box.addEventListener('click', (e) => {
    const btn = e.target.closest('button[data-act]');
    if (btn) dispatch(e, btn.dataset.act);
  });
  box.addEventListener('keydown', (e) => {
    const card = e.target.closest('.loc[tabindex]');
    if (!card) return;
    const btns = [...card.querySelectorAll('button[data-act]')];
    if (e.target === card) {
      if (e.key === 'ArrowDown' || e.key === 'Enter') {
        e.preventDefault();
        btns[0]?.focus();
      }
      return;
    }
    walkCardButtons(e, card, btns);
  });
  box.addEventListener('change', (e) => {
    if (isPathField(e.target)) dispatch(e, 'path');
  });
  box.addEventListener('focusout', (e) => {
    if (!held || !isPathField(e.target)) return;
    held = false;
    // After this event the focus has moved on, so the redraw no longer holds back.
    setTimeout(refresh, 0);
  });
}
