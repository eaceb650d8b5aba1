// Folders launchers left behind, as the scanner reports them (`leftovers`), kept with the
// library as the optional member `leftovers`: libraries and reports from before it lack it.
import { folderKey } from './paths.js';

/** @typedef {{client: string, path: string, kind: 'orphan'|'download'|'cache', bytes: number,
 *   files: number|null, from: string, scannedAt: string}} Leftover */

export const LEFTOVER_KINDS = ['orphan', 'download', 'cache'];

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
    out.push({
      client: clientKey(e.client),
      path: text(e.path),
      kind: e.kind,
      bytes: Number.isFinite(bytes) && bytes > 0 ? bytes : 0,
      files: files === null || Number.isNaN(files) ? null : files,
      from: text(e.from),
      scannedAt,
    });
  }
  return out;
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
// to still be where the report says, so only they may be moved. Memory only.
let latestScan = null;

export function markLatestScan(scannedAt) {
  latestScan = scannedAt;
}

export const isFromLatestScan = (leftover) => latestScan !== null && leftover?.scannedAt === latestScan;
