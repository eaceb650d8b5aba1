// Where the map is zoomed: every drive, one drive, or one launcher on one drive. The zoom is the
// map's own (the other panels keep the filters); it draws the games of its scope grouped by the
// levels below it, so a drive's launchers, and a launcher's games, can be told apart and entered.
import { clientName } from '../library/clients.js';
import { esc, fmtBytes } from '../library/format.js';
import { driveLabel, driveText } from '../library/library.js';

/** Memory only; a zoom whose drive or launcher has no shown games any more falls back to the top. */
export const mapView = { drive: /** @type {string|null} */ (null), client: /** @type {string|null} */ (null) };

export const levelOf = (view = mapView) => (view.client != null ? 2 : view.drive != null ? 1 : 0);

/** The groupings below the zoom: drive then launcher at the top, launcher in a drive, none below. */
export const groupKeys = (view = mapView) => [(g) => g.drive, (g) => g.client].slice(levelOf(view));

/** The shown games inside the zoom. */
export const scopeGames = (games, view = mapView) =>
  games.filter(
    (g) => (view.drive == null || g.drive === view.drive) && (view.client == null || g.client === view.client),
  );

/** Leaves a zoom that no shown game with bytes is inside any more. */
export function fitView(games, view = mapView) {
  const has = (v) => scopeGames(games, v).some((g) => (g.bytes || 0) > 0);
  if (view.client != null && !has(view)) view.client = null;
  if (view.drive != null && !has(view)) view.drive = null;
}

/** One level in, towards the game: its drive from the top, its launcher from a drive. */
export function zoomToward(game, view = mapView) {
  const level = levelOf(view);
  if (level === 0) view.drive = game.drive;
  else if (level === 1) view.client = game.client;
  else return false;
  return true;
}

/** One level out; false at the top. */
export function zoomOut(view = mapView) {
  if (view.client != null) view.client = null;
  else if (view.drive != null) view.drive = null;
  else return false;
  return true;
}

/** The trail back to the top, then the groups of this level that can be entered. */
export function navHtml(games, view = mapView) {
  const level = levelOf(view);
  const crumb = (label, drive, client, current) =>
    current
      ? `<span class="crumb" aria-current="location">${esc(label)}</span>`
      : `<button type="button" class="crumb" data-zd="${esc(drive ?? '')}" data-zc="${esc(client ?? '')}">${esc(label)}</button>`;
  let trail = crumb('All drives', null, null, level === 0);
  if (level >= 1)
    trail += `<span class="sep" aria-hidden="true">›</span>${crumb(driveLabel(view.drive), view.drive, null, level === 1)}`;
  if (level === 2)
    trail += `<span class="sep" aria-hidden="true">›</span>${crumb(clientName(view.client), view.drive, view.client, true)}`;
  if (level === 2) return `<div class="trail">${trail}</div>`;
  const scoped = scopeGames(games, view).filter((g) => (g.bytes || 0) > 0);
  const keyOf = level === 0 ? (g) => g.drive : (g) => g.client;
  // Summed as they come: a group's list copied at every game grew with the square of the library.
  const byKey = new Map();
  for (const g of scoped) byKey.set(keyOf(g), (byKey.get(keyOf(g)) ?? 0) + (g.bytes || 0));
  const into = [...byKey.entries()]
    .map(([k, bytes]) => ({ k, bytes }))
    .sort((a, b) => b.bytes - a.bytes)
    .map(({ k, bytes }) => {
      const label = level === 0 ? driveText(k) : clientName(k);
      const [drive, client] = level === 0 ? [k, ''] : [view.drive, k];
      return `<button type="button" class="btn small ghost zoom" data-zd="${esc(drive)}" data-zc="${esc(client)}">${esc(label)} <small>${esc(fmtBytes(bytes))}</small></button>`;
    })
    .join('');
  return `<div class="trail">${trail}</div>${into ? `<div class="into" role="group" aria-labelledby="tmInto"><span class="muted" id="tmInto">Zoom into</span>${into}</div>` : ''}`;
}
