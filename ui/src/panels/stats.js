// The four summary tiles over the shown games.
import { clientName } from '../library/clients.js';
import { diskShares, driveText, ui } from '../library/library.js';
import { $ } from '../shell/dom.js';
import { filtersActive } from '../library/filters.js';
import { esc, fmtBytes, fmtBytesParts, fmtInt, plural } from '../library/format.js';

const tile = (label, value, sub) =>
  `<div class="tile"><div class="label">${esc(label)}</div><div class="value">${value}</div>`
  + `<div class="sub" title="${esc(sub)}">${sub ? esc(sub) : '&nbsp;'}</div></div>`;

export function statsHtml(games, active) {
  let bytes = 0;
  let files = 0;
  let largest = null;
  const clients = new Set();
  const drives = new Set();
  const locs = new Set();
  // Disk use counts each game's footprint where it lies, within the drive filter.
  for (const s of diskShares(games, ui.driveFilter)) {
    bytes += s.bytes || 0;
    files += s.files || 0;
    drives.add(s.drive);
  }
  for (const g of games) {
    // Strictly larger, so the first of equal sizes stays the largest.
    if (!largest || (g.bytes || 0) > (largest.bytes || 0)) largest = g;
    clients.add(g.client);
    locs.add(g.locId);
  }
  const parts = fmtBytesParts(bytes);
  const first = largest
    ? `Largest: ${largest.name} (${fmtBytes(largest.bytes)})`
    : active
      ? 'Nothing matches the filters'
      : 'Nothing scanned yet';
  return [
    tile(active ? 'Games matching filters' : 'Installed games', esc(fmtInt(games.length)), first),
    tile('Disk used by games', `${esc(parts.n)}<small>${esc(parts.u)}</small>`, files ? `${fmtInt(files)} files` : ''),
    tile(
      'Locations',
      esc(fmtInt(locs.size)),
      games.length ? `on ${drives.size} ${plural(drives.size, 'drive')}: ${[...drives].map(driveText).join(', ')}` : '',
    ),
    tile('Clients', esc(fmtInt(clients.size)), [...clients].map(clientName).join(' · ')),
  ].join('');
}

export function renderStats(games) {
  $('#stats').innerHTML = statsHtml(games, filtersActive());
}
