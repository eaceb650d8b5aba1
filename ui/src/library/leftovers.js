// Folders launchers left behind, as the scanner reports them (`leftovers`), kept with the
// library as the optional member `leftovers`: libraries and reports from before it lack it.
import { folderKey } from './paths.js';

/** @typedef {{client: string, path: string, kind: 'orphan'|'download'|'cache'|'prefix'|'appData', bytes: number,
 *   files: number|null, from: string, scannedAt: string, lastModified?: string, name?: string,
 *   saves?: string[]}} Leftover */

// `prefix` (a Wine or Proton prefix) and `appData` (a Flatpak's own data folder) come from a
// Linux machine.
export const LEFTOVER_KINDS = ['orphan', 'download', 'cache', 'prefix', 'appData'];

const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const text = (v) => (v == null ? '' : String(v));

/**
 * The report's `leftovers` as library records, or null when the report has no such list (an
 * older scanner: what the library holds stays). Entries without a path or with an unknown kind
 * are dropped, so a newer scanner's kinds never show with a wrong reason.
 * @param {(value: unknown) => string} clientKey the import's reading of launcher names
 * @returns {Leftover[]|null}
 */
export function readLeftovers(list, scannedAt, clientKey) {
  if (!Array.isArray(list)) return null;
  const seen = new Set();
  const out = [];
  for (const e of list) {
    if (!isObj(e) || text(e.path) === '' || !LEFTOVER_KINDS.includes(e.kind)) continue;
    const key = folderKey(e.path);
    if (seen.has(key)) continue;
    seen.add(key);
    const bytes = Number(e.bytes);
    const files = e.files == null ? null : Number(e.files);
    /** @type {Leftover} */
    const rec = {
      client: clientKey(e.client),
      path: text(e.path),
      kind: e.kind,
      bytes: Number.isFinite(bytes) && bytes > 0 ? bytes : 0,
      files: files === null || Number.isNaN(files) ? null : files,
      from: text(e.from),
      scannedAt,
    };
    if (typeof e.lastModified === 'string' && Number.isFinite(Date.parse(e.lastModified))) {
      rec.lastModified = e.lastModified;
    }
    // The folders inside a prefix that hold files, which its confirmation names.
    if (e.kind === 'prefix' && Array.isArray(e.saves)) {
      const saves = e.saves.filter((x) => typeof x === 'string' && x !== '');
      if (saves.length) rec.saves = saves;
    }
    out.push(rec);
  }
  return out;
}

const lastName = (path) => String(path).split(/[\\/]/).filter(Boolean).pop() || String(path);

/**
 * The Steam app id a leftover is known by when its folder is named for nothing else
 * (`downloading\1086940`, `shadercache\292030`), or null.
 */
export function appIdOf(leftover) {
  const name = lastName(leftover?.path ?? '');
  return leftover?.client === 'steam' && /^\d+$/.test(name) ? name : null;
}

/**
 * The name the library knows a Steam app id by: a Steam game it lists under that id, else a
 * store record looked up for any game under it (records outlive their game), else "".
 */
export function appName(lib, id) {
  for (const loc of Array.isArray(lib?.locations) ? lib.locations : []) {
    if (loc?.client !== 'steam' || !Array.isArray(loc.games)) continue;
    const g = loc.games.find((x) => text(x?.appId) === id && text(x?.name) !== '');
    if (g) return text(g.name);
  }
  const meta = isObj(lib?.meta) ? Object.values(lib.meta) : [];
  const rec = meta.find((m) => isObj(m) && m.source === 'steam' && text(m.steamAppId) === id && text(m.name) !== '');
  return rec ? text(rec.name) : '';
}

/**
 * A report's leftovers with the names the library knew their app ids by before the report went
 * in: the game that used the id is usually gone with the very scan that found its leftovers,
 * so the name is kept with the record, and carried from one report to the next.
 * @param {Leftover[]} list
 * @returns {Leftover[]}
 */
export function nameLeftovers(lib, list) {
  const known = new Map(leftoversOf(lib).map((l) => [folderKey(l.path), text(l.name)]));
  return list.map((l) => {
    const id = appIdOf(l);
    if (!id) return l;
    const name = known.get(folderKey(l.path)) || appName(lib, id);
    return name ? { ...l, name } : l;
  });
}

/** What the page calls a leftover: a game's name for an app id it knows, else the folder's. */
export function leftoverName(leftover, lib) {
  const id = appIdOf(leftover);
  if (!id) return lastName(leftover.path);
  return text(leftover.name) || appName(lib, id) || `Steam app ${id}`;
}

/** The stored leftovers, whatever an older or damaged library holds there. @returns {Leftover[]} */
export function leftoversOf(lib) {
  const list = lib?.leftovers;
  return Array.isArray(list) ? list.filter((l) => isObj(l) && text(l.path) !== '') : [];
}

/** Drops one folder from the stored leftovers (it was moved away). */
export function dropLeftover(lib, path) {
  const key = folderKey(path);
  lib.leftovers = leftoversOf(lib).filter((l) => folderKey(l.path) !== key);
}

// The scan time of the desktop's latest full scan in this run: only its leftovers are known
// to still be where the report says, so only they may be moved. A check that failed leaves
// nothing known (null) until one works again. Memory only.
/** @type {string|null} */
let latestScan = null;

/** @param {string|null} scannedAt the latest check's time, null after a check that failed */
export function markLatestScan(scannedAt) {
  latestScan = scannedAt;
}

/** The latest check's time, or null before one worked in this run or after one failed. */
export const latestScanMark = () => latestScan;

export const isFromLatestScan = (leftover) => latestScan !== null && leftover?.scannedAt === latestScan;
