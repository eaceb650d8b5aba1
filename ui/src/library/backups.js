// Copies of stored values the page could not read, kept beside the value under `<key>.backup`
// and, once that is taken, `<key>.backup.<time>`. They stay until the user removes them in
// Settings, a few per key: each newer copy pushes the oldest out. A copy of the locations part
// still points at game lists by key; those lists are kept for it (storage.js never sweeps them)
// and go with it.
import { gamesKey, refsIn, storedRefs } from './stored-games.js';

/** Copies kept per key; a further one removes the oldest. */
export const MAX_BACKUPS = 3;

const BACKUP = /^(stowly\..+)\.backup(?:\.(\d+))?$/;

/**
 * Every backup in `storage`: the key it copies, and its time (0 for the first, untimed one).
 * @returns {Array<{key: string, of: string, time: number}>}
 */
export function listBackups(storage) {
  const out = [];
  for (let i = 0; i < storage.length; i++) {
    const key = storage.key(i);
    const m = key === null ? null : BACKUP.exec(key);
    if (m) out.push({ key, of: m[1], time: m[2] === undefined ? 0 : Number(m[2]) });
  }
  return out;
}

/** The backups of one key, newest first. */
const backupsOf = (storage, key) =>
  listBackups(storage)
    .filter((b) => b.of === key)
    .sort((a, b) => b.time - a.time);

const read = (storage, key) => {
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
};

/**
 * Copies `raw`, the stored text of `key`, to a backup key, never over a different backup; a copy
 * of the same text already kept serves. Only the newest `MAX_BACKUPS` copies of a key stay.
 * @returns {string|null} the backup's key, or null when there was no room for it
 */
export function keepBackup(storage, key, raw) {
  try {
    const kept = backupsOf(storage, key);
    const same = kept.find((b) => storage.getItem(b.key) === raw);
    if (same) return same.key;
    // Timed keys sort after the untimed first one, so the first copy always counts as the oldest.
    const to = kept.length ? `${key}.backup.${Math.max(Date.now(), kept[0].time + 1)}` : `${key}.backup`;
    storage.setItem(to, raw);
    for (const old of kept.slice(MAX_BACKUPS - 1)) remove(storage, old.key);
    return to;
  } catch (err) {
    console.error('Keeping the unreadable library failed:', err);
    return null;
  }
}

const remove = (storage, key) => {
  try {
    storage.removeItem(key);
  } catch {
    // The copy stays; it is tried again with the next one.
  }
};

/** The game lists the backups of the locations part (stored under `locationsKey`) point at. */
export function backupRefs(storage, locationsKey) {
  const refs = new Set();
  try {
    for (const b of listBackups(storage))
      if (b.of === locationsKey) for (const r of refsIn(read(storage, b.key))) refs.add(r);
  } catch {
    // A storage that cannot be listed has no backups to keep lists for.
  }
  return refs;
}

/** The game lists only backups point at: none of the stored locations do. */
function backupOnlyRefs(storage, locationsKey) {
  const current = new Set(refsIn(read(storage, locationsKey)));
  const stored = new Set(storedRefs(storage));
  return [...backupRefs(storage, locationsKey)].filter((r) => !current.has(r) && stored.has(r));
}

// Local storage holds texts in UTF-16 and counts keys and values alike against its quota.
const sizeOf = (key, text) => 2 * (key.length + (text?.length ?? 0));

/**
 * What the backups hold: how many copies, and the room they and the game lists only they point
 * at take in storage, in bytes.
 * @returns {{count: number, bytes: number}}
 */
export function backupsSummary(storage, locationsKey) {
  try {
    const backups = listBackups(storage);
    let bytes = 0;
    for (const b of backups) bytes += sizeOf(b.key, read(storage, b.key));
    for (const r of backupOnlyRefs(storage, locationsKey)) bytes += sizeOf(gamesKey(r), read(storage, gamesKey(r)));
    return { count: backups.length, bytes };
  } catch {
    return { count: 0, bytes: 0 };
  }
}

/**
 * Removes every backup, and the game lists only they pointed at.
 * @returns {number} the copies removed
 */
export function removeBackups(storage, locationsKey) {
  try {
    const lists = backupOnlyRefs(storage, locationsKey);
    const backups = listBackups(storage);
    for (const b of backups) storage.removeItem(b.key);
    for (const r of lists) storage.removeItem(gamesKey(r));
    return backups.length;
  } catch (err) {
    console.error('Removing the backups failed:', err);
    return 0;
  }
}
