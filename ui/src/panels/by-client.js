// One bar per launcher over the shown games.
import { clientColor, clientName } from '../library/clients.js';
import { $ } from '../shell/dom.js';
import { esc, fmtBytes, plural } from '../library/format.js';
import { noMatchHtml, noMatchText } from './no-match.js';
import { shownBytes, ui } from '../library/library.js';

/** An empty panel: what the filters left out when they are in force, else an empty library. */
export function emptyViz() {
  const text = noMatchText();
  return text ? noMatchHtml(text) : '<div class="empty-viz">No data yet.</div>';
}

/** Totals per key in order of first appearance, then sorted by bytes, largest first (stable). */
export function totalsBy(games, keyOf, bytesOf = (g) => g.bytes || 0) {
  const map = new Map();
  for (const g of games) {
    const k = keyOf(g);
    const t = map.get(k) ?? { key: k, bytes: 0, n: 0 };
    t.bytes += bytesOf(g);
    t.n++;
    map.set(k, t);
  }
  return [...map.values()].sort((a, b) => b.bytes - a.bytes);
}

export function byClientHtml(games) {
  // A launcher's disk use includes its games' footprints, within the drive filter.
  const rows = totalsBy(
    games,
    (g) => g.client,
    (g) => shownBytes(g, ui.driveFilter),
  );
  if (!rows.length) return { rows: emptyViz(), sub: '' };
  const ref = rows[0].bytes || 1;
  return {
    sub: `${rows.length} ${plural(rows.length, 'client')}`,
    rows: rows
      .map((r) => {
        const name = clientName(r.key);
        const color = clientColor(r.key);
        return (
          `<div class="brow" title="${esc(`${name}: ${fmtBytes(r.bytes)} in ${r.n} games`)}">`
          + `<span class="bname"><i style="background:${color}"></i>${esc(name)}</span>`
          + `<span class="track"><span class="bar" style="width:${((r.bytes / ref) * 100).toFixed(1)}%;background:${color}"></span></span>`
          + `<span class="bval">${esc(fmtBytes(r.bytes))} · ${r.n}</span></div>`
        );
      })
      .join(''),
  };
}

export function renderByClient(games) {
  const { rows, sub } = byClientHtml(games);
  $('#byClient').innerHTML = rows;
  $('#clientSub').textContent = sub;
}
