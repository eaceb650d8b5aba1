// The treemap canvas: every shown game as a rectangle sized by its bytes, in its launcher's
// colour. Colours are read from the theme at drawing time, so a theme change only needs a redraw.
import { CLIENTS, clientName, clientSlot } from '../library/clients.js';
import { $ } from '../shell/dom.js';
import { filteredGames } from '../library/filters.js';
import { noMatchText } from '../panels/no-match.js';
import { esc, fmtBytes } from '../library/format.js';
import { allGames, countedGames, diskShares, driveLabel, ui } from '../library/library.js';
import { nestedLayout } from './treemap-layout.js';
import { fitView, groupKeys, levelOf, navHtml, scopeGames } from './treemap-nav.js';
import { currentTheme } from '../shell/theme.js';
import { gameKey } from '../library/paths.js';

/** Placed rectangles of the last drawing, for hit-testing; kept while the map has no size. */
export let tmRects = [];

/** The game the keyboard is on (its key), drawn with a ring while the map has the focus. */
export const mapFocus = { key: /** @type {string|null} */ (null) };

export function roundRect(ctx, x, y, w, h, r) {
  ctx.beginPath();
  ctx.moveTo(x + r, y);
  ctx.arcTo(x + w, y, x + w, y + h, r);
  ctx.arcTo(x + w, y + h, x, y + h, r);
  ctx.arcTo(x, y + h, x, y, r);
  ctx.arcTo(x, y, x + w, y, r);
  ctx.closePath();
}

export function fitText(ctx, text, width) {
  if (ctx.measureText(text).width <= width) return text;
  let t = text;
  while (t.length > 1 && ctx.measureText(`${t}…`).width > width) t = t.slice(0, -1);
  return `${t}…`;
}

/** Legend entries: one per colour slot in use, slot 8 named "Other: …" when shared. */
export function legendEntries(games) {
  if (!games.some((g) => (g.bytes || 0) > 0)) return [];
  const bySlot = new Map();
  for (const client of new Set(games.map((g) => g.client))) {
    const slot = clientSlot(client);
    const names = bySlot.get(slot) ?? [];
    const name = clientName(client);
    if (!names.includes(name)) names.push(name);
    bySlot.set(slot, names);
  }
  return [...bySlot.entries()]
    .sort((a, b) => a[0] - b[0])
    .map(([slot, names]) => ({
      slot,
      text: `${slot === 8 && names.length > 1 ? 'Other: ' : ''}${names.join(', ')}`,
    }));
}

export function drawLegend(games) {
  $('#legend').innerHTML = legendEntries(games)
    .map((e) => `<span class="li"><i style="background:var(--s${e.slot})"></i>${esc(e.text)}</span>`)
    .join('');
}

const SLOTS = [...new Set(CLIENTS.map((c) => c.slot))];

/** The games of the last drawing: every change of the library or the filters draws anew. */
let drawnGames = null;

export function renderTreemap(shown) {
  drawnGames = shown;
  // A game's footprint on another drive is a tile of its own there.
  const allShown = diskShares(shown, ui.driveFilter);
  fitView(allShown);
  // Rebuilt only when it changes, so a redraw leaves the keyboard on its button.
  const nav = $('#tmNav');
  const navNow = navHtml(allShown);
  if (nav && nav.dataset.html !== navNow) {
    nav.innerHTML = navNow;
    nav.dataset.html = navNow;
  }
  const games = scopeGames(allShown);
  const canvas = $('#treemap');
  const wrap = canvas.parentElement;
  const W = wrap.clientWidth;
  const H = wrap.clientHeight;
  if (!W || !H) return;
  const d = window.devicePixelRatio || 1;
  canvas.width = Math.round(W * d);
  canvas.height = Math.round(H * d);
  const ctx = canvas.getContext('2d');
  ctx.setTransform(d, 0, 0, d, 0, 0);
  ctx.clearRect(0, 0, W, H);

  const style = getComputedStyle(document.documentElement);
  const v = (name) => style.getPropertyValue(name).trim();
  const body = v('--body');
  tmRects = [];
  if (!games.some((g) => (g.bytes || 0) > 0)) {
    ctx.fillStyle = v('--fg-3');
    ctx.font = `13px ${body}`;
    ctx.textAlign = 'center';
    ctx.textBaseline = 'alphabetic';
    ctx.fillText(noMatchText() ?? 'Scan a folder to fill the map.', W / 2, H / 2);
    drawLegend([]);
    return;
  }
  const { rects, groups } = nestedLayout(games, groupKeys(), 0, 0, W, H);
  tmRects = rects;

  const slotColor = Object.fromEntries(SLOTS.map((s) => [s, v(`--s${s}`)]));
  const ink = currentTheme() === 'light' ? '#ffffff' : '#0e1117';
  const mono = v('--mono');
  ctx.fillStyle = v('--surface');
  ctx.fillRect(0, 0, W, H);
  ctx.textAlign = 'left';
  // Colour and alpha are set only when they change: tiles come launcher by launcher, and each
  // is a fresh parse of the colour text for the canvas. A label's save and restore hands both back.
  ctx.globalAlpha = 0.92;
  let tileFill = null;
  for (const r of tmRects) {
    const x = r.x + 1;
    const y = r.y + 1;
    const w = Math.max(0, r.w - 2);
    const h = Math.max(0, r.h - 2);
    if (!w || !h) continue;
    const fill = slotColor[clientSlot(r.game.client)];
    if (fill !== tileFill) {
      ctx.fillStyle = fill;
      tileFill = fill;
    }
    roundRect(ctx, x, y, w, h, Math.min(4, w / 2, h / 2));
    ctx.fill();
    if (w > 54 && h > 30) {
      ctx.save();
      ctx.beginPath();
      ctx.rect(x + 6, y, w - 12, h);
      ctx.clip();
      ctx.fillStyle = ink;
      ctx.textBaseline = 'top';
      ctx.font = `600 ${w > 140 && h > 60 ? 13 : 11.5}px ${body}`;
      ctx.fillText(fitText(ctx, String(r.game.name ?? ''), w - 12), x + 7, y + 7);
      if (h > 46) {
        ctx.globalAlpha = 0.78;
        ctx.font = `500 11px ${mono}`;
        ctx.fillText(fmtBytes(r.game.bytes), x + 7, y + 25);
      }
      ctx.restore();
    }
  }
  ctx.globalAlpha = 1;
  // The outer groups (drives, or a drive's launchers) stand apart by a wider gap.
  ctx.strokeStyle = v('--surface');
  ctx.lineWidth = 4;
  const outer = groups.filter((g) => g.depth === 0);
  if (outer.length > 1) {
    for (const g of outer) ctx.strokeRect(g.x, g.y, g.w, g.h);
    // Each outer group is named in its lower right corner, where a tile's own labels never are.
    const atTop = levelOf() === 0;
    ctx.font = `600 11px ${mono}`;
    ctx.textBaseline = 'middle';
    for (const g of outer) {
      const name = atTop ? driveLabel(g.key) : clientName(g.key);
      const tw = ctx.measureText(name).width + 12;
      if (g.w < tw + 16 || g.h < 40) continue;
      ctx.globalAlpha = 0.88;
      ctx.fillStyle = v('--surface');
      roundRect(ctx, g.x + g.w - tw - 6, g.y + g.h - 24, tw, 18, 4);
      ctx.fill();
      ctx.globalAlpha = 1;
      ctx.fillStyle = v('--fg');
      ctx.fillText(name, g.x + g.w - tw, g.y + g.h - 15);
    }
  }
  // The ring is the keyboard's: a click that focuses the map draws none.
  const focused = canvas.matches(':focus-visible') && tmRects.find((r) => gameKey(r.game) === mapFocus.key);
  if (focused) {
    const { x, y, w, h } = focused;
    // Two rings of opposite inks, so the mark shows on every launcher's colour.
    ctx.lineWidth = 3;
    ctx.strokeStyle = v('--fg');
    ctx.strokeRect(x + 2.5, y + 2.5, Math.max(0, w - 5), Math.max(0, h - 5));
    ctx.lineWidth = 1.5;
    ctx.strokeStyle = v('--bg');
    ctx.strokeRect(x + 4.75, y + 4.75, Math.max(0, w - 9.5), Math.max(0, h - 9.5));
  }
  drawLegend(games);
}

/** The first placed rectangle containing the point (rectangles never overlap). */
export function hitTest(rects, mx, my) {
  return rects.find((r) => mx >= r.x && mx < r.x + r.w && my >= r.y && my < r.y + r.h) ?? null;
}

/**
 * Redraws the map alone: after a resize, a theme or font change, or when its page shows again.
 * The games are the ones last drawn, since none of these changes which games are shown.
 */
export function redrawTreemap() {
  renderTreemap(drawnGames ?? filteredGames(countedGames(allGames())));
}
