// Persistence of the library and the theme choice in local storage. The library is kept in
// parts under separate keys, so a shelf change or one looked-up game writes a few bytes instead
// of re-serialising every location, and the locations' games apart from the locations
// (stored-games.js), so a rescan writes only the folders that changed. Pages before this wrote
// the library whole under one key, which is read once and moved over.
import { defaultLibrary, replaceState, state } from './library.js';
import { backupRefs, backupsSummary, keepBackup, removeBackups } from './backups.js';
import { gamesKey, joinGames, splitGames, storedRefs } from './stored-games.js';
import { adoptLegacyKeys } from './legacy-keys.js';

/** The single key older pages kept the whole library under. */
export const LIBRARY_KEY = 'stowly.v1';
export const THEME_KEY = 'stowly.theme';

/**
 * The parts and the library members each holds; "settings" holds every other member (launcher
 * paths, launch overrides, and members a newer page may have written).
 */
export const PARTS = {
  locations: ['locations', 'roots', 'drives'],
  shelf: ['shelf'],
  meta: ['meta'],
  icons: ['icons'],
  leftovers: ['leftovers'],
  settings: null,
};
export const PART_NAMES = Object.keys(PARTS);
export const partKey = (name) => `stowly.v2.${name}`;
const PART_KEYS = new Set(PART_NAMES.map(partKey));
const CLAIMED = new Set(PART_NAMES.flatMap((n) => PARTS[n] ?? []));

/** Whether a storage event for `key` may concern the library (null: the storage was cleared). */
export const isLibraryKey = (key) => key === null || key === LIBRARY_KEY || PART_KEYS.has(key);

export const SAVE_FAILED_TEXT =
  'Your library could not be saved: the browser storage is full or unavailable. Changes made now may be lost when Stowly closes.';

const isMap = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

// defineProperty rather than assignment: a stored "__proto__" member stays a plain member.
const put = (obj, k, v) =>
  Object.defineProperty(obj, k, { value: v, writable: true, enumerable: true, configurable: true });

/**
 * Accepts a stored value only when it has a `locations` list, and repairs the other members,
 * keeping any member it does not know (a newer page may have written them).
 */
export function repairLibrary(value) {
  if (!isMap(value) || !Array.isArray(value.locations)) return null;
  const lib = { ...defaultLibrary(), ...value };
  for (const k of ['roots', 'drives', 'shelf']) if (!Array.isArray(lib[k])) lib[k] = [];
  for (const k of ['launchOverride', 'meta', 'icons', 'launchers']) if (!isMap(lib[k])) lib[k] = {};
  adoptLegacyKeys(lib);
  return lib;
}

const membersOf = (name, lib) => PARTS[name] ?? Object.keys(lib).filter((k) => !CLAIMED.has(k));

/** The stored form of one part: an object of the members it holds. */
export function partValue(name, lib = state) {
  const out = {};
  for (const k of membersOf(name, lib)) if (Object.hasOwn(lib, k)) put(out, k, lib[k]);
  return out;
}

/** A part's members from its stored text, or null when the text is not a part of that name. */
function parsePart(name, raw) {
  let value;
  try {
    value = JSON.parse(raw);
  } catch {
    return null;
  }
  if (!isMap(value) || (name === 'locations' && !Array.isArray(value.locations))) return null;
  const out = {};
  for (const k of Object.keys(value)) if (PARTS[name]?.includes(k) ?? !CLAIMED.has(k)) put(out, k, value[k]);
  return out;
}

export const BACKUP_KEY = `${LIBRARY_KEY}.backup`;
export const KEPT_TEXT = `Your stored library could not be read. It was kept as "${BACKUP_KEY}" in this app's storage, and a new library was started.`;
export const NOT_KEPT_TEXT =
  'Your stored library could not be read, and there is no room to keep a copy of it. Stowly will not save over it until it has room.';
export const partKeptText = (backups) =>
  `Part of your stored library could not be read. It was kept as ${backups.map((k) => `"${k}"`).join(', ')} in this app's storage, and that part was started anew.`;
export const PART_NOT_KEPT_TEXT =
  'Part of your stored library could not be read, and there is no room to keep a copy of it. Stowly will not save over that part until it has room.';

/** Each key's text as last read or written by this window; another window's save changes it. */
let known = new Map();
let knownFor = null;
/** The texts known for `storage`: a different storage (tests use several) starts knowing nothing. */
function knownIn(storage) {
  if (knownFor !== storage) {
    knownFor = storage;
    known = new Map();
  }
  return known;
}
/** Parts that sit unreadable in storage without a copy: writing them would destroy them. */
const mustNotOverwrite = new Set();

const readRaw = (storage, key) => {
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
};

const removeRaw = (storage, key) => {
  try {
    storage.removeItem(key);
  } catch {
    // Nothing lost: the entry stays as it was.
  }
};

/** Reads every part into `lib`; damaged parts are kept aside first and start empty. */
function readParts(storage, lib) {
  const kept = [];
  let notKept = false;
  for (const name of PART_NAMES) {
    const key = partKey(name);
    const raw = readRaw(storage, key);
    known.set(key, raw);
    if (raw === null) continue;
    const part = parsePart(name, raw);
    if (part) {
      for (const k of Object.keys(part)) put(lib, k, part[k]);
      continue;
    }
    const to = keepBackup(storage, key, raw);
    if (to) kept.push(to);
    else {
      mustNotOverwrite.add(key);
      notKept = true;
    }
  }
  const games = joinStoredGames(storage, lib.locations);
  if (notKept || games.notKept) return PART_NOT_KEPT_TEXT;
  kept.push(...games.kept);
  if (kept.length) return partKeptText(kept);
  return games.missing ? MISSING_GAMES_TEXT : null;
}

export const MISSING_GAMES_TEXT =
  'The games of some stored folders could not be found in storage. Those folders are listed without games until they are scanned again.';

/**
 * Game lists that sit unreadable in storage without a copy, by ref: the locations are not saved
 * (which would write over those lists or sweep them away) until a copy could be made.
 */
const unkeptLists = new Map();

function keepUnkeptLists(storage) {
  for (const [ref, raw] of unkeptLists) {
    if (readRaw(storage, gamesKey(ref)) === raw && !keepBackup(storage, gamesKey(ref), raw)) return false;
    unkeptLists.delete(ref);
  }
  return true;
}

/** Puts the stored games back into the locations read; unreadable lists are kept aside first. */
function joinStoredGames(storage, locations) {
  const out = { kept: [], notKept: false, missing: false };
  if (!Array.isArray(locations)) return out;
  const { missing, unreadable } = joinGames(locations, (key) => readRaw(storage, key));
  for (const [ref, raw] of unreadable) {
    const to = keepBackup(storage, gamesKey(ref), raw);
    if (to) out.kept.push(to);
    else {
      unkeptLists.set(ref, raw);
      out.notKept = true;
    }
  }
  out.missing = missing.length > 0;
  if (out.missing) console.error(`Stored game lists not found: ${missing.join(', ')}`);
  return out;
}

/**
 * The text of a library stored whole under the old key that could not be moved into parts for
 * want of room, or null. While it is set that text is the only complete copy, so no part is
 * left written (parts beside it would be overwritten by moving it again at the next start);
 * each save tries the move again, with the library as it is in memory by then.
 */
let wholeOnly = null;

/**
 * Moves a library stored whole under the old key into parts. When both copies do not fit side
 * by side the old one goes first, and comes back when the parts still do not fit.
 * @returns {'full'|'lean'|'failed'}
 */
function moveOver(storage, raw) {
  wholeOnly = null;
  let result = writeParts(storage, PART_NAMES);
  if (result === 'failed') {
    removeRaw(storage, LIBRARY_KEY);
    result = writeParts(storage, PART_NAMES);
    if (result === 'failed') {
      for (const name of PART_NAMES) removeRaw(storage, partKey(name));
      sweepGameLists(storage, new Set());
      try {
        storage.setItem(LIBRARY_KEY, raw);
      } catch (err) {
        console.error('Putting the stored library back failed:', err);
      }
      // Known, so it is not taken up again over the changes made in memory from now on.
      known.set(LIBRARY_KEY, raw);
      wholeOnly = raw;
      return result;
    }
  }
  removeRaw(storage, LIBRARY_KEY);
  known.delete(LIBRARY_KEY);
  return result;
}

/** Moving the old library failed: the user hears it now, and not again at the next failed save. */
function moveFailed() {
  console.error('Moving the stored library into parts failed: the storage is full or unavailable.');
  warnedUnsaved = true;
  return SAVE_FAILED_TEXT;
}

/**
 * Restores the library. A stored value whose shape is not understood (a damaged entry, or one
 * a future page wrote differently) is copied aside first, so no later save can wipe it.
 * @returns {string|null} a message for the user when (part of) the stored library could not be used
 */
export function load(storage = globalThis.localStorage) {
  knownIn(storage).clear();
  mustNotOverwrite.clear();
  unkeptLists.clear();
  wholeOnly = null;
  warnedUnsaved = false;
  const old = readRaw(storage, LIBRARY_KEY);
  let message = null;
  if (old !== null) {
    const lib = parseWhole(old);
    if (lib) {
      replaceState(lib);
      return moveOver(storage, old) === 'failed' ? moveFailed() : null;
    }
    // Parts never write over the old key: when there is no room for its copy it simply stays.
    if (keepBackup(storage, LIBRARY_KEY, old)) removeRaw(storage, LIBRARY_KEY);
    else known.set(LIBRARY_KEY, old);
    message = known.has(LIBRARY_KEY) ? NOT_KEPT_TEXT : KEPT_TEXT;
  }
  const lib = defaultLibrary();
  const partMessage = readParts(storage, lib);
  replaceState(repairLibrary(lib));
  return message ?? partMessage;
}

function parseWhole(raw) {
  try {
    return repairLibrary(JSON.parse(raw));
  } catch {
    return null;
  }
}

/**
 * Takes up another window's save: each part that differs from what this window last read or
 * wrote, and is readable, replaces its members in memory. A whole library an older page wrote
 * under the old key is taken up and moved over.
 * @returns {boolean} whether the library in memory changed
 */
export function syncFromStorage(storage = globalThis.localStorage) {
  knownIn(storage);
  const old = readRaw(storage, LIBRARY_KEY);
  if (old !== null && old !== known.get(LIBRARY_KEY)) {
    const lib = parseWhole(old);
    if (lib) {
      replaceState(lib);
      if (moveOver(storage, old) === 'failed') storageNotice(moveFailed());
      return true;
    }
  }
  let next = null;
  for (const name of PART_NAMES) {
    const key = partKey(name);
    const raw = readRaw(storage, key);
    if (raw === null || raw === known.get(key)) continue;
    const part = parsePart(name, raw);
    if (!part) {
      keepOthersUnreadable(storage, key, raw);
      continue;
    }
    // Game lists missing, unreadable or not the ones written with these locations: the other
    // window may be between writes, or its save was cut short. What this window holds stays
    // until a complete one arrives.
    if (name === 'locations') {
      const lists = joinGames(part.locations, (key) => readRaw(storage, key), { check: true });
      if (lists.missing.length || lists.unreadable.size || lists.changed.length) continue;
    }
    next ??= { ...state };
    for (const k of membersOf(name, next)) delete next[k];
    for (const k of Object.keys(part)) put(next, k, part[k]);
    known.set(key, raw);
    mustNotOverwrite.delete(key);
  }
  if (!next) return false;
  replaceState(repairLibrary(next));
  return true;
}

/**
 * Another window stored a part this one cannot read: it is copied aside like one found at start,
 * so the next change here cannot write over the only copy; with no room for the copy that part
 * is not written until there is.
 */
function keepOthersUnreadable(storage, key, raw) {
  known.set(key, raw);
  const to = keepBackup(storage, key, raw);
  if (!to) mustNotOverwrite.add(key);
  storageNotice(to ? partKeptText([to]) : PART_NOT_KEPT_TEXT);
}

let warnedUnsaved = false;

function setRaw(storage, key, text) {
  try {
    storage.setItem(key, text);
    return true;
  } catch {
    return false;
  }
}

/** Writes one of the parts, remembering its text as what this window last wrote. */
function tryWrite(storage, key, text) {
  if (!setRaw(storage, key, text)) return false;
  known.set(key, text);
  return true;
}

/** A part left unreadable without a copy is written only once a copy could be made. */
function mayOverwrite(storage, key) {
  if (!mustNotOverwrite.has(key)) return true;
  const raw = readRaw(storage, key);
  if (raw !== null && raw === known.get(key) && !keepBackup(storage, key, raw)) return false;
  mustNotOverwrite.delete(key);
  return true;
}

const LEAN_ICONS = JSON.stringify({ icons: {} });

/** @returns {'full'|'lean'|'failed'} */
function writeParts(storage, names) {
  knownIn(storage);
  let lean = false;
  let failed = false;
  // Over the quota: the icon cache goes first (icons are extracted again on demand and stay
  // in memory for this run), so locations, shelf and game information are never what is lost.
  const dropIcons = () => (lean ||= tryWrite(storage, partKey('icons'), LEAN_ICONS));
  const withRoom = (write) => write() || (dropIcons() && write());
  for (const name of names) {
    const key = partKey(name);
    if (!mayOverwrite(storage, key)) {
      failed = true;
      continue;
    }
    if (name === 'locations') {
      if (!writeLocations(storage, key, partValue(name), withRoom)) failed = true;
      continue;
    }
    const text = JSON.stringify(partValue(name));
    if (text === known.get(key)) continue;
    const write = () => tryWrite(storage, key, text);
    if (!(name === 'icons' ? write() || dropIcons() : withRoom(write))) failed = true;
  }
  return failed ? 'failed' : lean ? 'lean' : 'full';
}

/** Rounds of a save that moves locations kept whole into lists; the rest waits for the next save. */
const MOVE_ROUNDS = 8;

/**
 * Writes the locations part and the game lists it points at, the lists first, so the stored part
 * never points at a list not written. When the lists do not all fit beside what is stored (a
 * library near the quota, or one stored whole by an older page), the locations whose list is not
 * stored yet keep their games inline, as pages before stored them all; writing that part frees
 * the lists and inline games it no longer needs, which makes room for the next round.
 *
 * What is stored decides, not what this window last wrote: another window may have saved since.
 * When its locations are stored and not taken up here (their lists were not all there when this
 * window looked), a save that changes no location here writes nothing and sweeps nothing, since
 * those locations may point at any list; a change here is the newest and is stored whole, and
 * only then does the sweep follow the locations stored.
 */
function writeLocations(storage, key, value, withRoom) {
  if (!keepUnkeptLists(storage)) return false;
  const storedText = readRaw(storage, key);
  const newer = storedText !== (known.get(key) ?? null);
  // A backup of the locations still points at its lists: a folder whose games changed since
  // moves to a list of its own rather than writing over the backup's.
  const kept = backupRefs(storage, key);
  const split = splitGames(value.locations, (ref, text) => kept.has(ref) && readRaw(storage, gamesKey(ref)) !== text);
  const whole = JSON.stringify({ ...value, locations: split.locations });
  if (whole === storedText) {
    known.set(key, whole);
    return true;
  }
  if (newer && whole === known.get(key)) return true;
  const stored = new Set();
  for (let round = 0; round < MOVE_ROUNDS; round++) {
    const before = stored.size;
    for (const [ref, text] of split.texts) {
      if (stored.has(ref)) continue;
      const listKey = gamesKey(ref);
      if (readRaw(storage, listKey) !== text && !withRoom(() => setRaw(storage, listKey, text))) break;
      stored.add(ref);
    }
    const complete = stored.size === split.texts.size;
    const locations = complete
      ? split.locations
      : split.locations.map((l, i) =>
          typeof l?.gamesRef === 'string' && !stored.has(l.gamesRef) ? value.locations[i] : l,
        );
    const text = complete ? whole : JSON.stringify({ ...value, locations });
    if (text !== readRaw(storage, key) && !withRoom(() => tryWrite(storage, key, text))) return false;
    known.set(key, text);
    sweepGameLists(storage, stored);
    if (complete || stored.size === before) return true;
  }
  return true;
}

/**
 * Removes the game lists the stored locations no longer point at, once they point elsewhere;
 * lists a backup of the locations points at stay with it.
 */
function sweepGameLists(storage, refs) {
  let stored;
  try {
    stored = storedRefs(storage);
  } catch {
    return;
  }
  const kept = backupRefs(storage, partKey('locations'));
  for (const ref of stored) if (!refs.has(ref) && !kept.has(ref)) removeRaw(storage, gamesKey(ref));
}

/**
 * Writes the named parts of the library (all of them unless told), each only when its text
 * changed. A library that outgrows the quota is saved without its icon cache; when even that
 * fails, the user is told once rather than finding out at the next start.
 * @param {{storage?: Storage, notify?: (text: string) => void, parts?: string[]}} [options]
 * @returns {'full'|'lean'|'failed'}
 */
export function save({ storage = globalThis.localStorage, notify, parts = PART_NAMES } = {}) {
  knownIn(storage);
  const result = wholeOnly === null ? writeParts(storage, parts) : moveOver(storage, wholeOnly);
  if (result !== 'failed') {
    warnedUnsaved = false;
    return result;
  }
  console.error('Saving the library failed: the storage is full or unavailable.');
  if (!warnedUnsaved) {
    warnedUnsaved = true;
    (notify ?? storageNotice)(SAVE_FAILED_TEXT);
  }
  return 'failed';
}

let storageNotice = (/** @type {string} */ _text) => {};

/**
 * The shell installs its toast here, for what the user must hear of outside a load (a failed
 * save, another window's part kept aside); storage itself knows nothing of the page.
 * @param {(text: string) => void} fn
 */
export function onStorageNotice(fn) {
  storageNotice = fn;
}

/** The backups kept of unreadable stored values: how many, and the room they take (Settings). */
export const storedBackups = (storage = globalThis.localStorage) => backupsSummary(storage, partKey('locations'));

/** Removes every backup and the game lists only they point at (Settings). */
export const clearBackups = (storage = globalThis.localStorage) => removeBackups(storage, partKey('locations'));

/** The library as stored, put together from its parts (for the benchmark and tests). */
export function readStored(storage = globalThis.localStorage) {
  const lib = {};
  for (const name of PART_NAMES) {
    const raw = readRaw(storage, partKey(name));
    const part = raw === null ? null : parsePart(name, raw);
    if (part) for (const k of Object.keys(part)) put(lib, k, part[k]);
  }
  if (Array.isArray(lib.locations)) joinGames(lib.locations, (key) => readRaw(storage, key));
  return lib;
}

export function readTheme(storage = globalThis.localStorage) {
  try {
    const t = storage.getItem(THEME_KEY);
    return t === 'light' || t === 'dark' ? t : null;
  } catch {
    return null;
  }
}

export function writeTheme(theme, storage = globalThis.localStorage) {
  try {
    if (theme) storage.setItem(THEME_KEY, theme);
    else storage.removeItem(THEME_KEY);
  } catch {
    // The choice then lasts for this run only.
  }
}
