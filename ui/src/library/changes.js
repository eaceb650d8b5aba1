// The one path every change takes: apply it to the library, save, and tell the page, which
// redraws. Modules change the library and the view state only through here, so none of them
// needs to know how the page is drawn.
import { state } from './library.js';
import { isLibraryKey, save, syncFromStorage } from './storage.js';

const listeners = [];

/**
 * Called after every committed change and every view change, with what `refresh` was told
 * (main.js redraws the page here).
 * @param {(only?: Refresh) => void} fn
 */
export function onChange(fn) {
  listeners.push(fn);
}

/**
 * What a refresh may be narrowed to, for a change that touches nothing else: `page`, the page
 * shown (installed games, shelf, Reclaim); `scan`, a full scan starting or ending, whose import
 * has already refreshed what it changed. Left out, everything is redrawn; a narrow refresh
 * leaves the rest of the page as the user has it.
 * @typedef {'page' | 'scan'} Refresh
 */

/**
 * Tells the page that something it shows changed: view state, or the library from elsewhere.
 * @param {Refresh} [only]
 */
export function refresh(only) {
  for (const fn of listeners) fn(only);
}

/**
 * Applies `change` to the library, saves and refreshes. A save another window made since this
 * one last read or wrote the library is taken up first, so the change lands on top of it instead
 * of undoing it; changes therefore find what they touch by id or key, inside `change`.
 * With `redraw` false the page is not told (for changes nothing shows at once, like the icon cache).
 * `parts` names the stored parts the change touches (storage.js `PARTS`); only those are written,
 * so a change that names none writes them all.
 * @template T
 * @param {(lib: import('./library.js').LibraryState) => T} change
 * @param {{redraw?: boolean, parts?: string[]}} [options]
 * @returns {T}
 */
export function commit(change, { redraw = true, parts } = {}) {
  const reloaded = syncFromStorage();
  const result = change(state);
  save({ parts });
  if (redraw || reloaded) refresh();
  return result;
}

/** Another window saved: take its library up and redraw. */
export function wireStorageSync(target = globalThis) {
  target.addEventListener('storage', (e) => {
    // A null key means the other window cleared the whole storage.
    if (!isLibraryKey(e.key)) return;
    if (syncFromStorage()) refresh();
  });
}
