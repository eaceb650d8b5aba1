// Reading scan reports and exports into library records, and merging them. Pure: the page's
// import step (import-export.js) adds the toasts, saving and redrawing.
import { CLIENTS, isClientKey } from './clients.js';
import { nameLeftovers, readLeftovers } from './leftovers.js';
import { readUnreadable } from './unseen.js';
import { driveName, isPosix, joinPath } from './paths.js';
import { adoptLegacyKeys } from './legacy-keys.js';

/**
 * @typedef {import('./library.js').Location} Location
 * @typedef {import('./library.js').RootEntry} RootEntry
 * @typedef {import('./library.js').DriveEntry} DriveEntry
 */

export const MSG_NOT_JSON = 'That file is not valid JSON.';
export const MSG_NO_LOCATIONS = 'No "locations" array found in the file.';
export const MSG_EMPTY = 'The file has no locations with games.';

const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const text = (v) => (v == null ? '' : String(v));
const num = (v) => {
  const n = typeof v === 'number' ? v : Number(v);
  return Number.isNaN(n) ? 0 : n;
};
const orNull = (v) => (v === undefined || v === null || v === '' ? null : v);

// Words of three or more letters of each display name, split at blanks and slashes.
const NAME_WORDS = CLIENTS.map((c) => ({
  key: c.key,
  words: c.name
    .toLowerCase()
    .split(/[\s/]+/)
    .filter((w) => w.length >= 3),
}));

/**
 * Maps a free-text launcher name to a client key: the first table entry whose key or one of
 * whose name words occurs in the text. The table order decides ties, which is why "Riot Games"
 * lands on `epic` (its word "games" comes first).
 */
export function guessClient(value) {
  const t = text(value).toLowerCase();
  for (const { key, words } of NAME_WORDS) {
    if (t.includes(key) || words.some((w) => t.includes(w))) return key;
  }
  return 'other';
}

export function normaliseClient(value) {
  const lower = text(value).toLowerCase();
  return isClientKey(lower) ? lower : guessClient(value);
}

/**
 * A game's folders outside its own (a Proton prefix, a shader cache) as records, or null when
 * the report lists none it can place: an entry needs a path, and counts as much as it measured.
 * @returns {import('./library.js').FootprintEntry[]|null}
 */
export function readFootprint(list) {
  if (!Array.isArray(list)) return null;
  const out = list
    .filter((f) => isObj(f) && typeof f.kind === 'string' && f.kind !== '' && text(f.path) !== '')
    .map((f) => {
      const files = Number(f.files);
      return {
        kind: f.kind,
        path: text(f.path),
        bytes: Math.max(0, num(f.bytes)),
        files: Number.isFinite(files) && files >= 0 ? files : null,
      };
    });
  return out.length ? out : null;
}

function normaliseGame(entry, locPath) {
  const name = text(entry.name);
  const files = entry.files === undefined || entry.files === null ? null : Number(entry.files);
  // A launcher's half-finished install still uses the disk; older reports simply lack the mark.
  const state = entry.state === 'incomplete' ? { state: 'incomplete' } : {};
  // What the launcher itself records, when it does (the Reclaim page reads them).
  const recorded = {};
  const declared = Number(entry.declaredBytes);
  if (Number.isFinite(declared) && declared > 0) recorded.declaredBytes = declared;
  if (typeof entry.lastPlayed === 'string' && !Number.isNaN(Date.parse(entry.lastPlayed)))
    recorded.lastPlayed = entry.lastPlayed;
  const footprint = readFootprint(entry.footprint);
  if (footprint) recorded.footprint = footprint;
  return {
    name,
    path: entry.path == null || entry.path === '' ? joinPath(locPath, name) : text(entry.path),
    bytes: num(entry.bytes),
    files: files === null || Number.isNaN(files) ? null : files,
    lastModified: orNull(entry.lastModified),
    from: orNull(entry.from),
    appId: orNull(entry.appId),
    launch: orNull(entry.launch),
    uninstall: orNull(entry.uninstall),
    art: orNull(entry.art),
    ...state,
    ...recorded,
  };
}

/**
 * Parses and normalises a report or export.
 * @returns {{error: string} | {locations: Location[], roots: RootEntry[], drives: DriveEntry[], launchers?: Record<string,string>,
 *   leftovers?: import('./leftovers.js').Leftover[], unreadable?: import('./unseen.js').Unreadable[]}}
 */
export function parseImport(jsonText, { newId, now = () => new Date().toISOString(), allowEmpty = false }) {
  let doc;
  try {
    doc = JSON.parse(jsonText);
  } catch {
    return { error: MSG_NOT_JSON };
  }
  const list = Array.isArray(doc) ? doc : isObj(doc) ? doc.locations : undefined;
  if (!Array.isArray(list)) return { error: MSG_NO_LOCATIONS };
  const meta = isObj(doc) ? doc : {};

  const scannedAt = meta.generatedAt != null && meta.generatedAt !== '' ? text(meta.generatedAt) : now();
  const locations = list
    .filter((e) => isObj(e) && Array.isArray(e.games))
    .map((e) => {
      const path = text(e.path);
      return {
        id: newId(),
        client: normaliseClient(e.client),
        path,
        source: 'import',
        scannedAt,
        games: e.games.filter((g) => isObj(g) && text(g.name) !== '').map((g) => normaliseGame(g, path)),
      };
    });

  const roots = !Array.isArray(meta.roots)
    ? []
    : meta.roots
        .filter((r) => isObj(r) && text(r.path) !== '')
        .map((r) => ({
          client: normaliseClient(r.client),
          path: text(r.path),
          from: text(r.from),
          exists: r.exists !== false,
        }));

  const drives = !Array.isArray(meta.drives)
    ? []
    : meta.drives
        .filter((d) => isObj(d) && text(d.drive) !== '')
        .map((d) => ({
          drive: driveName(text(d.drive)),
          label: text(d.label),
          total: num(d.total),
          free: num(d.free),
          ...(d.removable === true ? { removable: true } : {}),
        }));

  if (locations.length === 0 && roots.length === 0 && !allowEmpty) return { error: MSG_EMPTY };

  const out = { locations, roots, drives };
  const leftovers = readLeftovers(meta.leftovers, scannedAt, normaliseClient);
  if (leftovers) out.leftovers = leftovers;
  const unreadable = readUnreadable(meta.unreadable, normaliseClient);
  if (unreadable) out.unreadable = unreadable;
  if ('launchers' in meta && meta.launchers !== null && typeof meta.launchers === 'object') {
    const launchers = {};
    for (const [k, v] of Object.entries(meta.launchers)) {
      if (isClientKey(k) && typeof v === 'string' && v !== '') launchers[k] = v;
    }
    out.launchers = launchers;
  }
  return out;
}

/**
 * Merges a parsed import into the library: roots as a set, drives per drive name, launchers as
 * a map, locations by client and case-insensitive path (newest wins). Shelf, game information,
 * icons and launch overrides are keyed by game and are left alone.
 */
export function mergeImport(lib, parsed) {
  if (parsed.roots.length) lib.roots = parsed.roots;
  // A report's leftovers are the whole list for the PC it scanned; one without the list keeps
  // what the library holds. Named before the locations change: the games the ids belonged to
  // may be gone with this very report.
  if (parsed.leftovers) lib.leftovers = nameLeftovers(lib, parsed.leftovers);
  if (parsed.launchers) lib.launchers = parsed.launchers;
  for (const d of parsed.drives) {
    // An earlier page upper-cased every drive name, mount points too: that spelling goes.
    const stale = (x) => isPosix(d.drive) && String(x?.drive).toUpperCase() === d.drive.toUpperCase();
    lib.drives = lib.drives.filter((x) => x?.drive !== d.drive && !stale(x));
    lib.drives.push(d);
  }
  // One pass over the library rather than one per imported location: a report of a whole PC
  // lists hundreds. Of two entries for one folder the later wins, and goes last.
  const where = (l) => `${l?.client}|${isPosix(l?.path) ? text(l?.path) : text(l?.path).toLowerCase()}`;
  const fresh = new Map();
  for (const loc of parsed.locations) {
    const k = where(loc);
    fresh.delete(k);
    fresh.set(k, loc);
  }
  // A location the user moved away from a folder the report still lists with games was moved by
  // mistake (the launcher found them where they were): the report's copy takes its place, so the
  // same games are never counted under both paths.
  const movedBack = (x) =>
    typeof x?.movedFrom === 'string' && fresh.has(where({ client: x.client, path: x.movedFrom }));
  if (fresh.size)
    lib.locations = [...lib.locations.filter((x) => !fresh.has(where(x)) && !movedBack(x)), ...fresh.values()];
  // Games this report brings back may be ones an earlier page stored under their old keys.
  adoptLegacyKeys(lib);
}

/** The export document: what the import reads back, without page-only members. */
export function exportDocument(lib, now = new Date().toISOString()) {
  return {
    generatedAt: now,
    source: 'stowly',
    roots: lib.roots,
    drives: lib.drives,
    locations: lib.locations.map((l) => ({
      client: l.client,
      path: l.path,
      source: l.source,
      scannedAt: l.scannedAt,
      games: l.games,
    })),
  };
}
