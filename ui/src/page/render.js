// The redraw: every panel rebuilt from the library and the view state, in a fixed order, the
// first screen first, or only what a narrowed refresh names.
// Only main.js calls it, as the listener of every change.
import { NATIVE } from '../shell/bridge.js';
import { renderByClient } from '../panels/by-client.js';
import { renderByDrive } from '../panels/by-drive.js';
import { $, $$ } from '../shell/dom.js';
import { renderFilters } from '../panels/filter-bar.js';
import { renderInfoStatus } from '../info/game-info.js';
import { chipKeys, filteredGames, pruneFilters } from '../library/filters.js';
import { renderTable } from '../panels/games-table.js';
import { allGames, countedGames, provisional, state } from '../library/library.js';
import { renderLocations } from '../panels/locations.js';
import { applyFolds, isFolded } from '../panels/folds.js';
import { fmtInt, plural } from '../library/format.js';
import { renderMatrix } from '../panels/matrix.js';
import { reclaimBehind, renderReclaim } from '../reclaim/reclaim.js';
import { renderRoots } from '../panels/roots.js';
import { renderScanPanel } from '../scan/scan-panel.js';
import { renderSettings } from '../scan/settings-dialog.js';
import { renderShelf } from '../shelf/shelf-page.js';
import { renderStats } from '../panels/stats.js';
import { renderTreemap } from '../treemap/treemap.js';
import { drawPage } from './pages.js';

/**
 * What a refresh redraws: the page shown alone, what follows a full scan's state alone, or
 * everything.
 * @param {import('../library/changes.js').Refresh} [only]
 */
export function redraw(only) {
  if (only === 'page') drawPage();
  else if (only === 'scan') drawScanState();
  else render();
}

/**
 * A full scan started or ended: the scan panel and Settings follow it, and so does everything
 * when the Reclaim page was drawn with another check than the latest (a check that failed
 * leaves nothing to move). Otherwise the scan's import has already redrawn what it changed, and
 * a full redraw would only disturb what the user is doing.
 */
function drawScanState() {
  renderScanPanel();
  renderSettings();
  if (reclaimBehind()) render();
}

/** What the panels below the first screen still have to draw after a first-screen render. */
let pendingRest = null;

/**
 * The full redraw. With `firstScreen` only the panels at the top of the installed page are drawn,
 * and the ones further down (the matrix, the location cards, the roots, the table, the Shelf
 * page) wait for `renderRest`: at start the window can then show as soon as what it shows first
 * is drawn, which a library with many locations and games would otherwise hold up for seconds.
 */
export function render({ firstScreen = false } = {}) {
  const every = allGames();
  // A folder reached through two locations is one game on disk: totals count it once.
  const all = countedGames(every);
  // Chosen filter values that left the library are dropped before filtering, so a drive whose
  // last location went away never leaves the page showing nothing behind an invisible filter.
  const keys = chipKeys(all);
  pruneFilters(keys);
  const games = filteredGames(all);

  const empty = state.locations.length === 0 && provisional.locations.length === 0;
  $('#emptyState').hidden = !empty;
  for (const el of $$('.needs-data')) el.hidden = empty;
  renderScanPanel();

  renderFilters(all, games, keys);
  renderStats(games);
  renderByClient(games);
  renderByDrive(games);
  // Last of the panels above it: the map measures its box, and that needs a layout of what
  // was written before; writing nothing after it keeps that to one layout.
  renderTreemap(games);

  if (NATIVE) {
    $('#tabInstalledN').textContent = all.length ? String(all.length) : '';
    $('#tabShelfN').textContent = state.shelf.length ? String(state.shelf.length) : '';
    renderInfoStatus(every);
  }
  pendingRest = { every, all, games };
  if (!firstScreen) renderRest();
}

/** Draws what a first-screen render left; nothing when a full redraw came in between. */
export function renderRest() {
  if (!pendingRest) return;
  const { every, all, games } = pendingRest;
  pendingRest = null;
  renderMatrix(games);
  applyFolds();
  // Each location card shows what its own folder holds. Folded, the cards are not drawn at all,
  // and the heading tells how many wait behind it.
  const folded = isFolded('locations');
  if (!folded) renderLocations(filteredGames(every));
  const n = state.locations.length;
  $('#locsSub').textContent = folded ? `${fmtInt(n)} ${plural(n, 'location')}` : '';
  renderRoots();
  renderTable(games, all.length);
  // The Reclaim page filters by drive and launcher itself, from the whole library; it offers
  // removals, so it waits for the report rather than act on games a scan only announced.
  renderReclaim(all.filter((g) => !g.provisional));
  if (NATIVE) renderShelf();
}
