// The Shelf page: the user's own games as cover cards, in the user's order.
import { commit } from '../library/changes.js';
import { clientColor, clientName } from '../library/clients.js';
import { coverFor, applyShelfRatio } from './covers.js';
import { showInfo } from '../actions/detail-dialog.js';
import { $, $$ } from '../shell/dom.js';
import { esc, fmtBytes } from '../library/format.js';
import { ICONS } from '../shell/icons.js';
import { walkCardButtons } from '../shell/keys.js';
import { launchGame } from '../actions/launch.js';
import { allGames, logoFor, state } from '../library/library.js';
import { clientChip } from '../shell/marks.js';
import { initials } from '../info/names.js';
import { gameKey } from '../library/paths.js';
import { runToastAction, toast } from '../shell/toast.js';

/** A key whose game left the library: named by its folder, drawn by its client. */
export function missingEntry(key) {
  const bar = key.indexOf('|');
  const client = bar < 0 ? 'other' : key.slice(0, bar);
  const path = bar < 0 ? key : key.slice(bar + 1);
  return { client, name: path.split(/[\\/]/).pop() || path };
}

export function cardHtml(key, game) {
  const { client, name } = game ?? missingEntry(key);
  const logo = logoFor(client);
  const launcher = logo
    ? `<span class="lc" title="${esc(clientName(client))}"><img class="lg" src="${esc(logo)}" alt="">${esc(clientName(client))}</span>`
    : clientChip(client);
  const overlay = game
    ? `<button type="button" class="cplay" data-act="play" tabindex="-1" title="${esc(`Play ${name}`)}" aria-label="${esc(`Play ${name}`)}">${ICONS.play}</button>`
    : '<small>Not installed any more</small>';
  const tools =
    (game
      ? `<button type="button" data-act="info" tabindex="-1" title="Game info" aria-label="Game info">${ICONS.info}</button>`
      : '')
    + `<button type="button" class="danger" data-act="remove" tabindex="-1" title="Remove from the shelf" aria-label="Remove from the shelf">${ICONS.bin}</button>`;
  return (
    `<article class="gcard${game ? '' : ' missing'}" draggable="true" data-key="${esc(key)}" style="--c:${clientColor(client)}" tabindex="0" aria-label="${esc(name)}">`
    + '<div class="cov"><img class="bg" alt="" draggable="false"><img class="art" alt="" draggable="false">'
    + `<span class="ini">${esc(initials(name))}</span><span class="nm">${esc(name)}</span>`
    + `<div class="ov">${overlay}</div><div class="tools">${tools}</div></div>`
    + `<div class="tb"><div class="tn" title="${esc(name)}">${esc(name)}</div>`
    + `<div class="tm">${launcher}<span class="sz">${game ? esc(fmtBytes(game.bytes)) : ''}</span></div></div>`
    + '</article>'
  );
}

function gamesByKey() {
  const map = new Map();
  for (const g of allGames()) {
    const k = gameKey(g);
    if (!map.has(k)) map.set(k, g);
  }
  return map;
}

let dragged = null;
let redrawAfterDrag = false;

/** The focused card's key and, when a button of it has the focus, that button's action. */
function focusedCard(grid) {
  // The focus is always on an element of the page, which carries a dataset.
  const el = /** @type {HTMLElement|null} */ (document.activeElement);
  /** @type {HTMLElement|null} */
  const card = el && grid.contains(el) ? el.closest('.gcard') : null;
  return card ? { key: card.dataset.key, act: el === card ? null : (el.dataset?.act ?? null) } : null;
}

function restoreFocus(grid, was) {
  const card = $$('.gcard', grid).find((c) => c.dataset.key === was.key);
  const target = (was.act && card?.querySelector(`[data-act="${was.act}"]`)) || card;
  target?.focus({ preventScroll: true });
}

export function renderShelf() {
  const grid = $('#shelfGrid');
  if (!grid) return;
  // Background work (the lookup, scans) redraws the page at any moment; rebuilding the cards
  // under a drag would drop it, so the drawing waits for the drag to end.
  if (dragged != null) {
    redrawAfterDrag = true;
    return;
  }
  const was = focusedCard(grid);
  const games = gamesByKey();
  const n = state.shelf.length;
  $('#shelfCount').textContent = n ? String(n) : '';
  $('#shelfEmpty').hidden = n > 0;
  $('#shelfKeys').hidden = n === 0;
  grid.innerHTML = state.shelf.map((k) => cardHtml(k, games.get(k))).join('');
  applyShelfRatio(grid);
  // ...and the keyboard stays on the card it was on.
  if (was) restoreFocus(grid, was);
  for (const card of $$('.gcard:not(.missing)', grid)) {
    const game = games.get(card.dataset.key);
    coverFor(game, card.querySelector('.cov')).catch((err) => console.warn('Cover failed:', err));
  }
}

/** The shelf with `key` moved before (or after) `target`. */
export function moveKey(shelf, key, target, after) {
  const rest = shelf.filter((k) => k !== key);
  const at = rest.indexOf(target);
  if (at < 0 || key === target) return shelf;
  rest.splice(at + (after ? 1 : 0), 0, key);
  return rest;
}

/** The shelf with `key` swapped with its neighbour on one side; unchanged at either end. */
export function swapKey(shelf, key, step) {
  const i = shelf.indexOf(key);
  const j = i + step;
  if (i < 0 || j < 0 || j >= shelf.length) return shelf;
  const out = [...shelf];
  [out[i], out[j]] = [out[j], out[i]];
  return out;
}

const cardOf = (el) => el?.closest?.('.gcard');
const gameOf = (card) => gamesByKey().get(card.dataset.key) ?? null;
const focusCard = (key) =>
  $$('#shelfGrid .gcard')
    .find((c) => c.dataset.key === key)
    ?.focus();

/** The card's buttons in reading order: Play, then the tool strip. */
const actionsOf = (card) => $$('button[data-act]', card);

/**
 * Takes the card off the shelf and offers it back: the keyboard moves to the card that took its
 * place (else the one before it, else "Add games"), and Undo puts it back where it was.
 */
export function removeCard(card) {
  const key = card.dataset.key;
  const at = state.shelf.indexOf(key);
  if (at < 0) return;
  const name = card.getAttribute('aria-label') ?? '';
  const neighbour = state.shelf[at + 1] ?? state.shelf[at - 1] ?? null;
  commit(
    (lib) => {
      lib.shelf = lib.shelf.filter((k) => k !== key);
    },
    { parts: ['shelf'] },
  );
  if (neighbour) focusCard(neighbour);
  else $('#shelfAddBtn').focus();
  toast(`Removed ${name} from the shelf.`, {
    label: 'Undo',
    run: () => {
      commit(
        (lib) => {
          if (lib.shelf.includes(key)) return;
          lib.shelf.splice(Math.min(at, lib.shelf.length), 0, key);
        },
        { parts: ['shelf'] },
      );
      focusCard(key);
    },
  });
}

function act(card, action) {
  if (action === 'remove') return removeCard(card);
  const game = gameOf(card);
  if (!game) return undefined;
  if (action === 'play') return launchGame(game);
  if (action === 'info') return showInfo(game);
  return undefined;
}

const clearMarks = () => {
  for (const c of $$('#shelfGrid .gcard')) c.classList.remove('over-before', 'over-after');
};
const inRightHalf = (card, e) => {
  const r = card.getBoundingClientRect();
  return e.clientX - r.left >= r.width / 2;
};

export function wireShelf(openPicker) {
  const grid = $('#shelfGrid');
  $('#shelfAddBtn').addEventListener('click', openPicker);
  grid.addEventListener('click', (e) => {
    const card = cardOf(e.target);
    if (!card) return;
    // Only the buttons act: a click that merely lands on the picture starts no game.
    const btn = e.target.closest('button[data-act]');
    if (btn) act(card, btn.dataset.act);
  });
  grid.addEventListener('keydown', (e) => {
    const inCard = cardOf(e.target);
    if (!inCard) return;
    if (e.target !== inCard) {
      // Inside a card (one Tab stop), its buttons are walked with the arrows; Escape or Up goes back.
      walkCardButtons(e, inCard, actionsOf(inCard));
      return;
    }
    const card = inCard;
    const key = card.dataset.key;
    if (e.key === 'Enter') {
      e.preventDefault();
      act(card, 'play');
    } else if (e.key === 'Delete') {
      e.preventDefault();
      removeCard(card);
    } else if (e.key === 'ArrowDown' && !e.altKey) {
      e.preventDefault();
      actionsOf(card)[0]?.focus();
    } else if (e.altKey && (e.key === 'ArrowLeft' || e.key === 'ArrowRight')) {
      e.preventDefault();
      const step = e.key === 'ArrowLeft' ? -1 : 1;
      commit(
        (lib) => {
          lib.shelf = swapKey(lib.shelf, key, step);
        },
        { parts: ['shelf'] },
      );
      focusCard(key);
    }
  });
  // Undo from the keyboard, wherever on the page the removal left the focus.
  $('#pageShelf').addEventListener('keydown', (e) => {
    if (e.key.toLowerCase() === 'z' && (e.ctrlKey || e.metaKey) && !e.target.closest?.('input') && runToastAction())
      e.preventDefault();
  });
  grid.addEventListener('dragstart', (e) => {
    const card = cardOf(e.target);
    if (!card) return;
    dragged = card.dataset.key;
    card.classList.add('dragging');
    e.dataTransfer.effectAllowed = 'move';
    try {
      e.dataTransfer.setData('text/plain', dragged);
    } catch {
      // Some drag sources refuse data; the key is remembered here anyway.
    }
  });
  grid.addEventListener('dragover', (e) => {
    const card = cardOf(e.target);
    if (!card || dragged == null || card.dataset.key === dragged) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'move';
    clearMarks();
    card.classList.add(inRightHalf(card, e) ? 'over-after' : 'over-before');
  });
  grid.addEventListener('drop', (e) => {
    const card = cardOf(e.target);
    if (!card || dragged == null || card.dataset.key === dragged) return;
    e.preventDefault();
    const [moved, target, after] = [dragged, card.dataset.key, inRightHalf(card, e)];
    dragged = null;
    redrawAfterDrag = false;
    commit(
      (lib) => {
        lib.shelf = moveKey(lib.shelf, moved, target, after);
      },
      { parts: ['shelf'] },
    );
  });
  grid.addEventListener('dragend', () => {
    dragged = null;
    for (const c of $$('#shelfGrid .gcard')) c.classList.remove('dragging', 'over-before', 'over-after');
    if (redrawAfterDrag) {
      redrawAfterDrag = false;
      renderShelf();
    }
  });
}
