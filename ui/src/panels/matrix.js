// The drive × client matrix; its headers and cells double as filter shortcuts.
import { totalsBy } from './by-client.js';
import { toggleIn } from '../library/filters.js';
import { capacityOf, driveHtml, onDrive } from './by-drive.js';
import { clientColor, clientName, clientSlot } from '../library/clients.js';
import { refresh } from '../library/changes.js';
import { $ } from '../shell/dom.js';
import { esc, fmtBytes, plural } from '../library/format.js';
import { diskShares, driveInfo, driveLabel, logoFor, ui } from '../library/library.js';
import { isPosix } from '../library/paths.js';
import { RESET_BUTTON, noMatchText } from './no-match.js';

/** Share of the slot-1 colour in a cell: 8 % for the smallest non-empty cell up to 80 %. */
export const cellShade = (bytes, max) => Number((8 + (72 * bytes) / max).toFixed(1));

/** Percentage of the capacity used by games, and the bar fill capped at 100. */
export function capacityFigures(rowBytes, total) {
  const pct = Math.round((rowBytes / total) * 100);
  return { pct, fill: Math.min(100, pct).toFixed(1) };
}

export function matrixModel(shown) {
  const games = diskShares(shown, ui.driveFilter);
  const rows = totalsBy(games, (g) => g.drive);
  const cols = totalsBy(games, (g) => g.client).sort(
    (a, b) => clientSlot(a.key) - clientSlot(b.key) || b.bytes - a.bytes,
  );
  const cells = new Map();
  for (const g of games) {
    const k = `${g.drive}\u0000${g.client}`;
    const c = cells.get(k) ?? { bytes: 0, n: 0 };
    c.bytes += g.bytes || 0;
    c.n++;
    cells.set(k, c);
  }
  const max = Math.max(1, ...[...cells.values()].map((c) => c.bytes));
  const grand = rows.reduce((s, r) => s + r.bytes, 0);
  const hasCapColumn = rows.some((r) => capacityOf(r.key));
  return { rows, cols, cell: (d, c) => cells.get(`${d}\u0000${c}`), max, grand, hasCapColumn };
}

export function matrixHtml(games) {
  if (!games.length) {
    const text = noMatchText();
    const cell = text
      ? `<td class="empty-viz nomatch"><span>${esc(text)}</span>${RESET_BUTTON}</td>`
      : '<td class="empty-viz">No data yet.</td>';
    return `<tbody><tr>${cell}</tr></tbody>`;
  }
  const m = matrixModel(games);
  const head =
    '<thead><tr><th class="corner">Drive</th>'
    + m.cols
      .map((c) => {
        const name = clientName(c.key);
        const logo = logoFor(c.key);
        const mark = logo
          ? `<img class="lg" src="${esc(logo)}" alt="">`
          : `<i style="background:${clientColor(c.key)}"></i>`;
        const on = ui.clientFilter.has(c.key);
        return `<th class="ch${on ? ' on' : ''}" data-client="${esc(c.key)}" title="${esc(`Filter to ${name}`)}"><button type="button" class="mk" aria-pressed="${on}">${mark}${esc(name)}</button></th>`;
      })
      .join('')
    + '<th class="tot">Games total</th>'
    + (m.hasCapColumn ? '<th class="capcol">Of drive</th>' : '')
    + '</tr></thead>';
  const body = m.rows
    .map((r) => {
      // A letter drive shows its label beside it; a mount point is named by its label already.
      const label = isPosix(r.key) ? '' : driveInfo(r.key)?.label;
      const cells = m.cols
        .map((c) => {
          const cell = m.cell(r.key, c.key);
          if (!cell) return '<td class="nil">·</td>';
          const tip = `${clientName(c.key)} on ${onDrive(r.key, fmtBytes(cell.bytes))}`;
          const on =
            ui.driveFilter.size === 1
            && ui.driveFilter.has(r.key)
            && ui.clientFilter.size === 1
            && ui.clientFilter.has(c.key);
          return (
            `<td class="cell" data-drive="${esc(r.key)}" data-client="${esc(c.key)}" title="${esc(tip)}" `
            + `style="background:color-mix(in oklab, var(--s1) ${cellShade(cell.bytes, m.max)}%, var(--surface-2))">`
            // The launcher and drive are spoken, not shown: the row and column say them on screen.
            + `<button type="button" class="mk" aria-pressed="${on}"><span class="sr">${esc(`${clientName(c.key)} on ${driveLabel(r.key)}`)} </span>`
            + `${esc(fmtBytes(cell.bytes))}<span class="n"><span class="sr"> </span>${cell.n}<span class="sr"> ${plural(cell.n, 'game')}</span></span></button></td>`
          );
        })
        .join('');
      let cap = '';
      if (m.hasCapColumn) {
        const info = capacityOf(r.key);
        if (info) {
          const { pct, fill } = capacityFigures(r.bytes, Number(info.total));
          const tip = `${fmtBytes(r.bytes)} of ${fmtBytes(info.total)} (${fmtBytes(info.free)} free)`;
          cap = `<td class="capcol">${pct}%<span class="capbar" title="${esc(tip)}"><span style="width:${fill}%"></span></span></td>`;
        } else cap = '<td class="capcol muted">unknown</td>';
      }
      return (
        `<tr${ui.driveFilter.has(r.key) ? ' class="on"' : ''}>`
        + `<th class="rh" data-drive="${esc(r.key)}" title="${esc(`Filter to ${driveLabel(r.key)}`)}"><button type="button" class="mk" aria-pressed="${ui.driveFilter.has(r.key)}">${driveHtml(r.key)}${label ? ` <small>${esc(label)}</small>` : ''}</button></th>`
        + `${cells}<td class="tot">${esc(fmtBytes(r.bytes))}</td>${cap}</tr>`
      );
    })
    .join('');
  const foot =
    '<tfoot><tr><th class="corner tot">All drives</th>'
    + m.cols.map((c) => `<td class="tot">${esc(fmtBytes(c.bytes))}</td>`).join('')
    + `<td class="tot">${esc(fmtBytes(m.grand))}</td>${m.hasCapColumn ? '<td></td>' : ''}</tr></tfoot>`;
  return head + `<tbody>${body}</tbody>` + foot;
}

export function renderMatrix(games) {
  $('#matrix').innerHTML = matrixHtml(games);
}

/** Applies a click on a cell (drive and client), a row header (drive) or a column header (client). */
export function applyMatrixClick(drive, client) {
  const { driveFilter: df, clientFilter: cf } = ui;
  if (drive != null && client != null) {
    const already = df.size === 1 && df.has(drive) && cf.size === 1 && cf.has(client);
    df.clear();
    cf.clear();
    if (!already) {
      df.add(drive);
      cf.add(client);
    }
  } else if (drive != null) toggleIn(df, drive);
  else if (client != null) toggleIn(cf, client);
}

export function wireMatrix() {
  const table = $('#matrix');
  table.addEventListener('click', (e) => {
    const el = e.target.closest('[data-drive], [data-client]');
    if (!el || !table.contains(el)) return;
    applyMatrixClick(el.dataset.drive ?? null, el.dataset.client ?? null);
    // The page stays where it is: the cell keeps the focus and shows its own state, and the
    // filters it set are read from the chips and the table below, not by jumping to them.
    refresh();
  });
}
