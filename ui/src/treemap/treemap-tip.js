// The treemap's tooltip: follows the pointer, pins on click so its buttons can be used.
import { gameActions } from '../actions/actions.js';
import { NATIVE } from '../shell/bridge.js';
import { clientName } from '../library/clients.js';
import { $, hiResImg } from '../shell/dom.js';
import { esc, fmtBytes, fmtInt } from '../library/format.js';
import { ICONS } from '../shell/icons.js';
import { driveLabel, driveText, metaOf, steamAsset } from '../library/library.js';
import { gameKey } from '../library/paths.js';
import { onShelf, toggleShelf } from '../library/shelf.js';
import { hitTest, mapFocus, redrawTreemap, tmRects } from './treemap.js';
import { levelOf, mapView, zoomOut, zoomToward } from './treemap-nav.js';

export const RESIZE_DEBOUNCE_MS = 120;

const tip = { game: null, key: null, pinned: false };

/** The tooltip's markup for a game; information is shown only when a lookup found some. */
export function tipHtml(g, info, { native = NATIVE, shelved = false } = {}) {
  const found = info && info.source !== 'none' ? info : null;
  let html = '';
  if (found?.header) html += `<img class="th" src="${esc(found.header)}" alt="">`;
  html += `<b class="tname">${esc(g.name)}</b>`;
  if (found) {
    const genres = Array.isArray(found.genres) ? found.genres.slice(0, 3).join(', ') : '';
    const dev = Array.isArray(found.developers) ? found.developers[0] : '';
    const year = /\d{4}/.exec(found.released ?? '')?.[0] ?? '';
    const line = [genres, dev, year].filter(Boolean).join(' · ');
    if (line) html += `<div class="tline">${esc(line)}</div>`;
  }
  html +=
    '<dl class="facts">'
    // A share is what the game keeps on another drive than its folder's (a prefix, a cache).
    + `<dt>${g.share ? 'Outside its folder' : 'Size'}</dt><dd>${esc(fmtBytes(g.bytes))}</dd>`
    + `<dt>Client</dt><dd>${esc(clientName(g.client))}</dd>`
    + `<dt>Drive</dt><dd class="mono">${esc(driveText(g.drive))}</dd>`
    + (g.files != null ? `<dt>Files</dt><dd>${esc(fmtInt(g.files))}</dd>` : '')
    + '</dl>';
  if (found?.short) html += `<p class="tshort">${esc(found.short)}</p>`;
  if (native) {
    html +=
      '<div class="tbtns">'
      + `<button type="button" class="btn small primary" data-act="play">${ICONS.play}Play</button>`
      + (shelved
        ? '<button type="button" class="btn small ghost grow" data-act="shelf">Remove from shelf</button>'
        : '<button type="button" class="btn small grow" data-act="shelf">Add to shelf</button>')
      + `<button type="button" class="btn small ghost" data-act="info" title="Game info">${ICONS.info}</button>`
      + `<button type="button" class="btn small ghost danger" data-act="uninstall" title="${esc(`Uninstall ${g.name}`)}">${ICONS.bin}</button>`
      + '</div>';
  }
  return html;
}

/** Left and top of the tooltip inside the map's wrapper, kept within it. */
export function placeTip(mx, my, tw, th, wrapW, wrapH) {
  const left = Math.min(mx + 14, wrapW - tw - 4);
  const top = my + th + 18 > wrapH ? my - th - 10 : my + 14;
  return { left, top: Math.max(0, top) };
}

function fill(game) {
  const el = $('#tip');
  const info = metaOf(game);
  tip.game = game;
  tip.key = gameKey(game);
  el.innerHTML = tipHtml(game, info, { shelved: onShelf(game) });
  el.hidden = false;
  const img = el.querySelector('img.th');
  if (img && info?.steamAppId) hiResImg(img, steamAsset(info, 'capsule_616x353.jpg'), info.header);
}

function place(mx, my) {
  const el = $('#tip');
  const wrap = el.parentElement;
  const { left, top } = placeTip(mx, my, el.offsetWidth, el.offsetHeight, wrap.clientWidth, wrap.clientHeight);
  el.style.left = `${left}px`;
  el.style.top = `${top}px`;
}

export function hideTip() {
  const el = $('#tip');
  el.hidden = true;
  el.classList.remove('pinned');
  tip.game = null;
  tip.key = null;
  tip.pinned = false;
}

const pointerAt = (canvas, e) => {
  const r = canvas.getBoundingClientRect();
  return [e.clientX - r.left, e.clientY - r.top];
};

/** The tile the keyboard is on, or null when it is on none of this drawing. */
const focusedRect = () => tmRects.find((r) => gameKey(r.game) === mapFocus.key) ?? null;

/** Moves the keyboard to a tile and says which it is. */
function focusTile(rect) {
  mapFocus.key = rect ? gameKey(rect.game) : null;
  redrawTreemap();
  if (!rect) return;
  const g = rect.game;
  // The drawing has just replaced the rectangles: the game is found again by its key.
  const at = tmRects.findIndex((r) => gameKey(r.game) === mapFocus.key) + 1;
  $('#tmSay').textContent =
    `${g.name}, ${fmtBytes(g.bytes)}, ${clientName(g.client)} on ${driveLabel(g.drive)}, ${at} of ${tmRects.length}`;
}

/** Shows the tile's card pinned beside it, as a click there would. */
function pinTile(rect) {
  fill(rect.game);
  place(rect.x + Math.min(rect.w / 2, 40), rect.y + Math.min(rect.h / 2, 30));
  tip.pinned = true;
  $('#tip').classList.add('pinned');
}

/** Zooms the map, keeping the keyboard on the same game where it is still drawn. */
function zoomed(change) {
  if (!change()) return false;
  hideTip();
  redrawTreemap();
  focusTile(focusedRect() ?? tmRects[0] ?? null);
  return true;
}

export function wireTreemapTip(redraw) {
  const canvas = $('#treemap');
  const el = $('#tip');
  canvas.addEventListener('focus', () => {
    if (!focusedRect() && tmRects.length) focusTile(tmRects[0]);
    else redrawTreemap();
  });
  canvas.addEventListener('blur', () => redrawTreemap());
  canvas.addEventListener('keydown', (e) => {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    const rect = focusedRect();
    const i = rect ? tmRects.indexOf(rect) : -1;
    const last = tmRects.length - 1;
    const step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[e.key];
    if (step || e.key === 'Home' || e.key === 'End') {
      if (last < 0) return;
      e.preventDefault();
      const to = e.key === 'Home' ? 0 : e.key === 'End' ? last : Math.max(0, Math.min(last, i + step));
      if (tip.pinned) hideTip();
      focusTile(tmRects[i < 0 && step ? 0 : to]);
    } else if (e.key === ' ' && rect) {
      e.preventDefault();
      pinTile(rect);
    } else if (e.key === 'Enter' && rect) {
      e.preventDefault();
      if (levelOf() < 2) zoomed(() => zoomToward(rect.game));
      else pinTile(rect);
    } else if (e.key === 'Backspace' || (e.key === 'Escape' && !tip.pinned)) {
      // Escape first closes a pinned card (the document's handler); at the top it does nothing.
      if (zoomed(() => zoomOut())) e.preventDefault();
    }
  });
  canvas.addEventListener('dblclick', (e) => {
    const [mx, my] = pointerAt(canvas, e);
    const hit = hitTest(tmRects, mx, my);
    if (hit) {
      mapFocus.key = gameKey(hit.game);
      zoomed(() => zoomToward(hit.game));
    }
  });
  $('#tmNav').addEventListener('click', (e) => {
    const btn = e.target.closest('button[data-zd]');
    if (!btn) return;
    const drive = btn.dataset.zd || null;
    const client = btn.dataset.zc || null;
    zoomed(() => {
      if (mapView.drive === drive && mapView.client === client) return false;
      mapView.drive = drive;
      mapView.client = client;
      return true;
    });
    // The map itself takes the keyboard, so the arrows go on at the new level.
    canvas.focus({ preventScroll: true });
  });
  canvas.addEventListener('mousemove', (e) => {
    if (tip.pinned) return;
    const [mx, my] = pointerAt(canvas, e);
    const hit = hitTest(tmRects, mx, my);
    if (!hit) return hideTip();
    if (gameKey(hit.game) !== tip.key) fill(hit.game);
    place(mx, my);
  });
  canvas.addEventListener('mouseleave', () => {
    if (!tip.pinned) hideTip();
  });
  canvas.addEventListener('click', (e) => {
    const [mx, my] = pointerAt(canvas, e);
    const hit = hitTest(tmRects, mx, my);
    if (!hit) return hideTip();
    mapFocus.key = gameKey(hit.game);
    if (gameKey(hit.game) !== tip.key) {
      fill(hit.game);
      place(mx, my);
    }
    tip.pinned = true;
    el.classList.add('pinned');
  });
  document.addEventListener('mousedown', (e) => {
    if (tip.pinned && !el.contains(e.target) && e.target !== canvas) hideTip();
  });
  document.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape' || !tip.pinned) return;
    // A card opened from the keyboard gives the keyboard back to the map when it closes.
    const inside = el.contains(document.activeElement);
    hideTip();
    if (inside) canvas.focus({ preventScroll: true });
  });
  el.addEventListener('click', (e) => {
    const btn = e.target.closest('button[data-act]');
    if (!btn || !tip.game) return;
    e.stopPropagation();
    const game = tip.game;
    const act = btn.dataset.act;
    if (act === 'play') gameActions.play?.(game);
    else if (act === 'shelf') {
      toggleShelf(game);
      // Refill in place so the button's label follows the new shelf state.
      fill(game);
    } else if (act === 'info' || act === 'uninstall') {
      hideTip();
      gameActions[act]?.(game);
    }
  });
  let timer = 0;
  window.addEventListener('resize', () => {
    clearTimeout(timer);
    timer = setTimeout(() => {
      hideTip();
      redraw();
    }, RESIZE_DEBOUNCE_MS);
  });
}
