// The library the page keeps (persisted) and the view state (memory only), with the shared
// read operations every panel uses. Panels never hold their own copy of either.
import { STEAM_CDN } from '../config.js';
import { driveOf, folderKey, gameKey, isPosix, sepOf } from './paths.js';

/**
 * @typedef {{kind: string, target: string, args?: string, cwd?: string, exe?: string|null}} LaunchSpec
 * @typedef {{name: string, path: string, bytes: number, files: number|null, lastModified: string|null,
 *   from?: string|null, appId?: string|null, launch?: LaunchSpec|null, uninstall?: object|null, art?: object|null,
 *   state?: string, declaredBytes?: number, lastPlayed?: string, footprint?: FootprintEntry[], provisional?: boolean}} GameEntry
 * @typedef {{kind: string, path: string, bytes: number, files: number|null}} FootprintEntry
 * @typedef {{id: string, client: string, path: string, source: string, scannedAt: string, rootName?: string,
 *   rel?: string, kind?: string, handleKey?: string, fullScan?: boolean, movedFrom?: string, notChecked?: import('./unseen.js').NotChecked,
 *   games: GameEntry[]}} Location
 * @typedef {{client: string, path: string, from: string, exists: boolean}} RootEntry
 * @typedef {{drive: string, label: string, total: number, free: number, removable?: boolean}} DriveEntry
 * @typedef {{source: string, url?: string, steamAppId?: string, name: string|null, genres: string[],
 *   tags?: string[], developers?: string[], publishers?: string[], released?: string|null, short?: string|null,
 *   header?: string|null, score?: number|null, fetchedAt: string}} GameInfo
 * @typedef {{locations: Location[], roots: RootEntry[], drives: DriveEntry[], shelf: string[],
 *   launchOverride: Record<string, LaunchSpec>, meta: Record<string, GameInfo>, icons: Record<string, string>,
 *   launchers: Record<string, string>, leftovers?: import('./leftovers.js').Leftover[],
 *   reclaim?: {staleMonths?: number}, folded?: {locations?: boolean, roots?: boolean},
 *   autoCheck?: {every?: string, leaveOut?: string[]}}} LibraryState
 * @typedef {GameEntry & {client: string, locId: string, locPath: string, source: string, drive: string,
 *   parts?: Array<FootprintEntry & {drive: string}>, share?: boolean}} GameView
 */

/** @returns {LibraryState} */
export function defaultLibrary() {
  return { locations: [], roots: [], drives: [], shelf: [], launchOverride: {}, meta: {}, icons: {}, launchers: {} };
}

/** @type {LibraryState} */
export const state = defaultLibrary();

/** Swaps the library's contents in place, so every module's reference stays valid. */
export function replaceState(next) {
  for (const k of Object.keys(state)) delete state[k];
  // defineProperty rather than assignment: a stored "__proto__" member stays a plain member.
  for (const [k, v] of Object.entries(next)) {
    Object.defineProperty(state, k, { value: v, writable: true, enumerable: true, configurable: true });
  }
}

export function defaultUi() {
  return {
    sortKey: 'bytes',
    sortDir: -1,
    search: '',
    clientFilter: new Set(),
    driveFilter: new Set(),
    genreFilter: new Set(),
    minGB: 0,
    source: '',
    page: 'installed',
  };
}

export const ui = defaultUi();

/**
 * Shared by the full scan and the folder scan: at most one of either runs at a time. `full` is
 * set while the running one is the full scan, `visible` while it shows its progress.
 */
export const scan = { running: false, cancelled: false, files: 0, bytes: 0, lastUi: 0, visible: false, full: false };

/** @type {Array<() => void>} */
const queuedScans = [];

/**
 * Folders picked while the full scan runs wait here for it to end, each one promised a scan, in
 * the order picked.
 * @param {() => void} start
 */
export function queueScan(start) {
  queuedScans.push(start);
}

/**
 * Starts the first waiting folder scan, if any; called when a scan ends, so the end of that one
 * starts the next.
 */
export function runQueuedScan() {
  queuedScans.shift()?.();
}

/**
 * Games a running first scan has announced but not yet reported (scan-lines.js): shown as they
 * come, never stored, and dropped the moment the report replaces them. Their games carry
 * `provisional`, so nothing acts on them.
 * @type {{locations: Location[]}}
 */
export const provisional = { locations: [] };

/** @returns {GameView[]} */
export function allGames() {
  const out = [];
  const locs = provisional.locations.length ? [...state.locations, ...provisional.locations] : state.locations;
  const drives = state.drives;
  for (const loc of locs) {
    if (!Array.isArray(loc?.games)) continue;
    for (const g of loc.games) {
      /** @type {GameView} */
      const view = {
        ...g,
        client: loc.client,
        locId: loc.id,
        locPath: loc.path,
        source: loc.source,
        drive: driveOf(g?.path || loc.path, drives),
      };
      if (Array.isArray(g?.footprint) && g.footprint.length)
        view.parts = g.footprint.map((f) => ({ ...f, drive: driveOf(f?.path, drives) }));
      out.push(view);
    }
  }
  return out;
}

// Where one folder is reached through two locations, the copy that knows most about the game
// (a real launcher rather than "other", a report rather than a folder scan) is the one shown.
const knowledge = (g) => (g.client !== 'other' ? 2 : 0) + (g.source === 'import' ? 1 : 0);

/**
 * The games as the totals count them. A game folder reached through two locations (a launcher's
 * library and a folder scan of the same folder) counts once; a game folder inside another game's
 * folder keeps its size, and the outer one counts only the rest, so nested folders add up to
 * what is on disk.
 * @param {GameView[]} all
 * @returns {GameView[]}
 */
export function countedGames(all = allGames()) {
  const out = [];
  const keys = [];
  const at = new Map();
  for (const g of all) {
    const k = folderKey(g.path);
    const i = k ? at.get(k) : undefined;
    if (i === undefined) {
      if (k) at.set(k, out.length);
      out.push(g);
      keys.push(k);
    } else if (knowledge(g) > knowledge(out[i])) out[i] = g;
  }
  const inner = new Map();
  for (let n = 0; n < out.length; n++) {
    const g = out[n];
    const k = keys[n];
    const sep = sepOf(k);
    for (let cut = k.lastIndexOf(sep); cut > 0; cut = k.lastIndexOf(sep, cut - 1)) {
      const outer = at.get(k.slice(0, cut));
      if (outer === undefined) continue;
      const t = inner.get(outer) ?? { bytes: 0, files: 0 };
      t.bytes += Number(g.bytes) || 0;
      t.files += Number(g.files) || 0;
      inner.set(outer, t);
      break;
    }
  }
  return out.map((g, i) => {
    const t = inner.get(i);
    if (!t) return g;
    const files = g.files == null ? g.files : Math.max(0, g.files - t.files);
    return { ...g, bytes: Math.max(0, (Number(g.bytes) || 0) - t.bytes), files };
  });
}

export function findGame(key) {
  return allGames().find((g) => gameKey(g) === key) ?? null;
}

/** Information counts only when a lookup produced it; "error" records mean "not looked up". */
export function metaOf(game) {
  const m = state.meta[gameKey(game)];
  return m && typeof m === 'object' && m.source !== 'error' ? m : null;
}

export function genresOf(game) {
  const g = metaOf(game)?.genres;
  return Array.isArray(g) ? g : [];
}

export function driveInfo(drive) {
  if (isPosix(drive)) return state.drives.find((d) => d?.drive === drive);
  const want = String(drive).toLowerCase();
  return state.drives.find((d) => String(d?.drive).toLowerCase() === want);
}

/**
 * A drive as the user knows it: a mount point by its filesystem's label when it has one (a card
 * by its label or id), else the mount point; letter drives and shares as they are named.
 */
export function driveLabel(drive) {
  if (!isPosix(drive)) return String(drive);
  const label = driveInfo(drive)?.label;
  return typeof label === 'string' && label.trim() ? label.trim() : String(drive);
}

export const isRemovable = (drive) => driveInfo(drive)?.removable === true;

/** The mark beside a removable drive's name, as text for titles and read-outs. */
export const REMOVABLE_WORD = 'removable';

/** A drive's name with its removable mark, as plain text ("SDCARD (removable)"). */
export const driveText = (drive) =>
  isRemovable(drive) ? `${driveLabel(drive)} (${REMOVABLE_WORD})` : driveLabel(drive);

/**
 * A game's disk use under a drive filter: its folder's bytes and its footprint's, of those on
 * `drives` when any are chosen.
 * @param {GameView} g
 * @param {Set<string>} [drives]
 */
export function shownBytes(g, drives) {
  if (!g.parts?.length) return !drives?.size || drives.has(g.drive) ? Number(g.bytes) || 0 : 0;
  return diskShares([g], drives).reduce((s, x) => s + (Number(x.bytes) || 0), 0);
}

/**
 * The shown games as the drive charts count them: each game once per drive that holds its bytes,
 * its own folder's drive first, with the footprint entries that lie on that drive added; an entry
 * on another drive becomes a share of its own there (`share`), so a card game's prefix on the
 * internal drive weighs on the internal drive. With `drives`, only the shares on those drives.
 * @param {GameView[]} games
 * @param {Set<string>} [drives]
 * @returns {GameView[]}
 */
export function diskShares(games, drives) {
  const out = [];
  for (const g of games) {
    if (!g.parts?.length) {
      if (!drives?.size || drives.has(g.drive)) out.push(g);
      continue;
    }
    const by = new Map([[g.drive, { bytes: Number(g.bytes) || 0, files: g.files }]]);
    for (const p of g.parts) {
      const t = by.get(p.drive) ?? { bytes: 0, files: 0 };
      t.bytes += Number(p.bytes) || 0;
      if (t.files != null) t.files = p.files == null ? t.files : t.files + p.files;
      by.set(p.drive, t);
    }
    for (const [drive, t] of by) {
      if (drives?.size && !drives.has(drive)) continue;
      out.push({ ...g, drive, bytes: t.bytes, files: t.files, ...(drive === g.drive ? {} : { share: true }) });
    }
  }
  return out;
}

/** A failed extraction is stored as "" and counts as no logo. */
export function logoFor(client) {
  const v = state.icons[`launcher|${client}`];
  return typeof v === 'string' && v ? v : undefined;
}

export function uid() {
  return Math.random().toString(36).slice(2, 10) + Date.now().toString(36);
}

export function steamAsset(info, file) {
  if (!info?.steamAppId) return undefined;
  return `${STEAM_CDN}/store_item_assets/steam/apps/${encodeURIComponent(info.steamAppId)}/${file}`;
}
