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

export function load(storage = globalThis.localStorage) {
  let parsed = null;
  try {
    parsed = JSON.parse(storage.getItem(LIBRARY_KEY));
  } catch {
    parsed = null;
  }
  replaceState(repairLibrary(parsed) ?? defaultLibrary());
}

let warnedUnsaved = false;

/**
 * Writes the whole library. A library that outgrows the quota is saved without its icon cache
 * (icons are extracted again on demand and stay in memory for this run), so locations, shelf
 * and game information are never the part that is lost. When even that fails, the user is told
 * once rather than finding out at the next start.
 * @returns {'full'|'lean'|'failed'}
 */
export function save({ storage = globalThis.localStorage, notify } = {}) {
  try {
    storage.setItem(LIBRARY_KEY, JSON.stringify(state));
    warnedUnsaved = false;
    return 'full';
  } catch {
    // Fall through to the lean copy.
  }
  try {
    storage.setItem(LIBRARY_KEY, JSON.stringify({ ...state, icons: {} }));
    warnedUnsaved = false;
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
