// What a full scan could not see, and what the library therefore keeps. A report that missed a
// drive or could not read a launcher's records is no proof that the games there are gone: the
// locations it could not have seen stay, marked "not checked" with the reason, until a later
// scan sees their drive and reads their launcher cleanly.
import { driveOf, folderKey, isPosix, within } from './paths.js';

/**
 * @typedef {{client: string, path: string, reason: string}} Unreadable
 * @typedef {Unreadable & {scope: 'folder'|'launcher'}} UnreadableSeen
 * @typedef {{reason: string, empty?: boolean}} NotChecked
 */

export const NOT_CHECKED = 'Not checked';
export const REASON_EMPTY = 'The last check found no games at all; a second such check removes it';
export const reasonDrive = (drive) => `${drive} was not connected or not ready at the last check`;
/** A library the launcher lists on a card that is not in its slot: its games are kept as they were. */
export const CARD_NOT_INSERTED = 'on a card that is not inserted';
export const reasonUnreadable = (e) =>
  e.reason === CARD_NOT_INSERTED
    ? CARD_NOT_INSERTED
    : `${e.path || 'A launcher record'} could not be read: ${e.reason}`;

const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const text = (v) => (v == null ? '' : String(v));

/**
 * The report's `unreadable` as records, or null when the report has no such list (an older
 * scanner). An entry without a path still counts: it names a launcher whose records failed.
 * @param {(value: unknown) => string} clientKey the import's reading of launcher names
 * @returns {Unreadable[]|null}
 */
export function readUnreadable(list, clientKey) {
  if (!Array.isArray(list)) return null;
  return list
    .filter((e) => isObj(e) && (text(e.client) !== '' || text(e.path) !== ''))
    .map((e) => ({ client: clientKey(e.client), path: text(e.path), reason: text(e.reason) || 'unknown error' }));
}

export { within };

const related = (a, b) => within(a, b) || within(b, a);
const onDrive = (path) => isPosix(path) || /^([a-z]:|\\\\[^\\]+)(\\|$)/i.test(text(path).trim());

/**
 * How far each unreadable entry reaches. One that lies at, above or inside a folder its launcher
 * is known to use (a location before or after the scan, or a declared root) stands for that
 * folder; any other (a registry key, a database or configuration file, a folder the library
 * knows nothing of) stands for the whole launcher, since a file's path cannot be told from a
 * folder's by its spelling and every game of the launcher may have come from it.
 * @param {Unreadable[]} entries
 * @param {{client: string, path: string}[]} known folders of every launcher
 * @returns {UnreadableSeen[]}
 */
export function scopeUnreadable(entries, known) {
  return entries.map((e) => {
    const folder = onDrive(e.path) && known.some((k) => k?.client === e.client && k.path && related(k.path, e.path));
    return { ...e, scope: folder ? 'folder' : 'launcher' };
  });
}

/**
 * Why the report could not have seen a location, or null when it could have: the location's
 * drive must be among the report's drives with a size, and no unreadable entry of its launcher
 * may cover it.
 * @param {{client: string, path: string}} loc
 * @param {{drives: {drive: string, total: number}[], unreadable: UnreadableSeen[]}} report
 */
export function unseenReason(loc, { drives, unreadable }) {
  const hit = unreadable.find((e) => e.client === loc.client && (e.scope === 'launcher' || related(loc.path, e.path)));
  // A card out of its slot is missing from the report's drives as well: its own reason, the
  // one the user can act on, is the one told.
  if (hit?.reason === CARD_NOT_INSERTED && hit.scope === 'folder') return CARD_NOT_INSERTED;
  const drive = driveOf(loc.path, drives);
  const sameDrive = (d) =>
    isPosix(drive) ? text(d.drive) === drive : text(d.drive).toUpperCase().replace(/\\$/, '') === drive.toUpperCase();
  const seenDrive = drives.some((d) => sameDrive(d) && d.total > 0);
  if (!seenDrive) return reasonDrive(isPosix(drive) ? drive : drive.toUpperCase());
  return hit ? reasonUnreadable(hit) : null;
}

/** How a kept location's mark reads: a missing card says so alone, anything else is "Not checked". */
export const notCheckedHead = (mark) => (mark.reason === CARD_NOT_INSERTED ? 'Kept' : NOT_CHECKED);

const where = (l) => `${l?.client}|${folderKey(l?.path)}`;

/**
 * The full scan's step after its report was merged: the report's locations are marked as the
 * PC's own; earlier marked ones it no longer lists go when it could have seen them, and stay
 * marked "not checked" otherwise. A listed location the report could not read completely keeps
 * the games it had that the report left out. A report without any location retires nothing
 * the first time: only a second one in a row does.
 * @param {{locations: any[]}} lib the library after the merge
 * @param {any[]} before the library's locations before the merge
 * @param {{locations: any[], drives: {drive: string, total: number}[], roots: {client: string, path: string}[],
 *   unreadable?: Unreadable[]}} parsed the report
 * @returns {{removed: boolean, unreadable: UnreadableSeen[]}}
 */
export function retireUnseen(lib, before, parsed) {
  const ids = new Set(before.map((l) => l?.id));
  const marked = before.filter((l) => isObj(l) && l.fullScan);
  const prior = new Map(marked.map((l) => [where(l), l]));
  const unreadable = scopeUnreadable(parsed.unreadable ?? [], [...marked, ...parsed.locations, ...parsed.roots]);
  const report = { drives: parsed.drives, unreadable };
  const empty = parsed.locations.length === 0;
  const kept = lib.locations.filter((l) => {
    if (!ids.has(l?.id)) {
      l.fullScan = true;
      const old = prior.get(where(l));
      const why = old && unseenReason(old, report);
      if (why) {
        const have = new Set((l.games ?? []).map((g) => folderKey(g?.path)));
        const missed = (Array.isArray(old.games) ? old.games : []).filter((g) => !have.has(folderKey(g?.path)));
        if (missed.length) {
          l.games = [...(l.games ?? []), ...missed];
          l.notChecked = { reason: why };
        }
      }
      return true;
    }
    if (!l?.fullScan) return true;
    const why = unseenReason(l, report) ?? (empty && !l.notChecked?.empty ? REASON_EMPTY : null);
    if (!why) return false;
    l.notChecked = empty ? { reason: why, empty: true } : { reason: why };
    return true;
  });
  const removed = kept.length !== lib.locations.length;
  lib.locations = kept;
  return { removed, unreadable };
}

/** "1 library could not be read", "2 libraries and 1 launcher record could not be read", or "". */
export function unreadableText(list) {
  const folders = list.filter((e) => e.scope === 'folder').length;
  const records = list.length - folders;
  const parts = [];
  if (folders) parts.push(`${folders} ${folders === 1 ? 'library' : 'libraries'}`);
  if (records) parts.push(`${records} launcher ${records === 1 ? 'record' : 'records'}`);
  return parts.length ? `${parts.join(' and ')} could not be read` : '';
}

/** The stored mark of a location, whatever an older or damaged library holds there. */
export function notCheckedOf(loc) {
  const m = loc?.notChecked;
  return isObj(m) && typeof m.reason === 'string' && m.reason ? m : null;
}
