// Persistence of the library and the theme choice in local storage.
import { defaultLibrary, replaceState, state } from './library.js';

export const LIBRARY_KEY = 'stowly.v1';
export const THEME_KEY = 'stowly.theme';

export const SAVE_FAILED_TEXT =
  'Your library could not be saved: the browser storage is full or unavailable. Changes made now may be lost when Stowly closes.';

const isMap = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

/**
 * Accepts a stored value only when it has a `locations` list, and repairs the other members,
 * keeping any member it does not know (a newer page may have written them).
 */
export function repairLibrary(value) {
  if (!isMap(value) || !Array.isArray(value.locations)) return null;
  const lib = { ...defaultLibrary(), ...value };
  for (const k of ['roots', 'drives', 'shelf']) if (!Array.isArray(lib[k])) lib[k] = [];
  for (const k of ['launchOverride', 'meta', 'icons', 'launchers']) if (!isMap(lib[k])) lib[k] = {};
  return lib;
}

export const BACKUP_KEY = 'stowly.v1.backup';
export const KEPT_TEXT = `Your stored library could not be read. It was kept as "${BACKUP_KEY}" in this app's storage, and a new library was started.`;
export const NOT_KEPT_TEXT =
  'Your stored library could not be read, and there is no room to keep a copy of it. Stowly will not save over it until it has room.';

/** The stored text as last read or written by this window; another window's save changes it. */
let knownText = null;
/** Set while an unreadable library sits in storage without a copy: saving would destroy it. */
let mustNotOverwrite = false;

const readRaw = (storage) => {
  try {
    return storage.getItem(LIBRARY_KEY);
  } catch {
    return null;
  }
};

const parseLibrary = (raw) => {
  try {
    return repairLibrary(JSON.parse(raw));
  } catch {
    return null;
  }
};

/** Copies a stored value the page cannot read to a backup key, never over a different backup. */
function keepUnreadable(storage, raw) {
  try {
    const old = storage.getItem(BACKUP_KEY);
    const key = old === null || old === raw ? BACKUP_KEY : `${BACKUP_KEY}.${Date.now()}`;
    storage.setItem(key, raw);
    return true;
  } catch (err) {
    console.error('Keeping the unreadable library failed:', err);
    return false;
  }
}

/**
 * Restores the library. A stored value whose shape is not understood (a damaged entry, or one
 * a future page wrote differently) is copied aside first, so the next save cannot wipe it.
 * @returns {string|null} a message for the user when the stored library could not be used
 */
export function load(storage = globalThis.localStorage) {
  const raw = readRaw(storage);
  const lib = raw === null ? null : parseLibrary(raw);
  replaceState(lib ?? defaultLibrary());
  knownText = raw;
  mustNotOverwrite = false;
  if (raw === null || lib) return null;
  if (keepUnreadable(storage, raw)) return KEPT_TEXT;
  mustNotOverwrite = true;
  return NOT_KEPT_TEXT;
}

/**
 * Takes up another window's save: when the stored library differs from what this window last
 * read or wrote and is readable, it replaces the one in memory.
 * @returns {boolean} whether the library in memory changed
 */
export function syncFromStorage(storage = globalThis.localStorage) {
  const raw = readRaw(storage);
  if (raw === null || raw === knownText) return false;
  const lib = parseLibrary(raw);
  if (!lib) return false;
  replaceState(lib);
  knownText = raw;
  mustNotOverwrite = false;
  return true;
}

let warnedUnsaved = false;

function write(storage, text) {
  storage.setItem(LIBRARY_KEY, text);
  knownText = text;
  warnedUnsaved = false;
}

/**
 * Writes the whole library. A library that outgrows the quota is saved without its icon cache
 * (icons are extracted again on demand and stay in memory for this run), so locations, shelf
 * and game information are never the part that is lost. When even that fails, the user is told
 * once rather than finding out at the next start.
 * @param {{storage?: Storage, notify?: (text: string) => void}} [options]
 * @returns {'full'|'lean'|'failed'}
 */
export function save({ storage = globalThis.localStorage, notify } = {}) {
  if (mustNotOverwrite) {
    const raw = readRaw(storage);
    if (raw !== null && raw === knownText && !keepUnreadable(storage, raw)) return 'failed';
    mustNotOverwrite = false;
  }
  try {
    write(storage, JSON.stringify(state));
    return 'full';
  } catch {
    // Fall through to the lean copy.
  }
  try {
    write(storage, JSON.stringify({ ...state, icons: {} }));
    return 'lean';
  } catch (err) {
    console.error('Saving the library failed:', err);
  }
  if (!warnedUnsaved) {
    warnedUnsaved = true;
    (notify ?? saveFailureNotice)(SAVE_FAILED_TEXT);
  }
  return 'failed';
}

let saveFailureNotice = () => {};

/** The shell installs its toast here; storage itself knows nothing of the page. */
export function onSaveFailure(fn) {
  saveFailureNotice = fn;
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
