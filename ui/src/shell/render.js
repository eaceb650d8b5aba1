// The full redraw: every panel rebuilt from the library and the view state, in a fixed order.
// Only main.js calls it, as the listener of every change.
import { NATIVE } from './bridge.js';
import { renderByClient } from '../panels/by-client.js';
import { renderByDrive } from '../panels/by-drive.js';
import { $, $$ } from './dom.js';
import { renderFilters } from '../panels/filter-bar.js';
import { renderInfoStatus } from '../info/game-info.js';
import { chipKeys, filteredGames, pruneFilters } from '../panels/filters.js';
import { renderTable } from '../panels/games-table.js';
import { allGames, countedGames, state } from '../library/library.js';
import { renderLocations } from '../panels/locations.js';
import { renderMatrix } from '../panels/matrix.js';
import { renderRoots } from '../panels/roots.js';
import { renderScanPanel } from '../scan/scan-panel.js';
import { renderShelf } from '../shelf/shelf-page.js';
import { renderStats } from '../panels/stats.js';
import { renderTreemap } from '../treemap/treemap.js';

export function render() {
  const every = allGames();
  // A folder reached through two locations is one game on disk: totals count it once.
  const all = countedGames(every);
  // Chosen filter values that left the library are dropped before filtering, so a drive whose
  // last location went away never leaves the page showing nothing behind an invisible filter.
  const keys = chipKeys(all);
  pruneFilters(keys);
  const games = filteredGames(all);

  const empty = state.locations.length === 0;
  $('#emptyState').hidden = !empty;
  for (const el of $$('.needs-data')) el.hidden = empty;
  renderScanPanel();

  renderFilters(all, games, keys);
  renderStats(games);
  renderTreemap(games);
  renderByClient(games);
  renderByDrive(games);
  renderMatrix(games);
  // Each location card shows what its own folder holds.
  renderLocations(filteredGames(every));
  renderRoots();
  renderTable(games, all.length);

  if (NATIVE) {
    $('#tabInstalledN').textContent = all.length ? String(all.length) : '';
    $('#tabShelfN').textContent = state.shelf.length ? String(state.shelf.length) : '';
    renderInfoStatus();
    renderShelf();
  }
}
