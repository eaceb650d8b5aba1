// The Locations section and the install roots fold away by their headings, so a library of many
// folders leaves the games table within reach. The choice is kept with the library (its settings
// part), so it holds across reloads and in every window; both start open.
import { commit } from '../library/changes.js';
import { $$ } from '../shell/dom.js';
import { state } from '../library/library.js';

/** @typedef {'locations'|'roots'} Fold */

const isMap = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

/** @param {Fold} name */
export function isFolded(name, lib = state) {
  return isMap(lib.folded) && lib.folded[name] === true;
}

/** Writes the stored choices onto the headings' buttons and the parts they show or hide. */
export function applyFolds() {
  for (const btn of $$('button[data-fold]')) {
    const folded = isFolded(/** @type {Fold} */ (btn.dataset.fold));
    btn.setAttribute('aria-expanded', String(!folded));
    const body = document.getElementById(btn.getAttribute('aria-controls') ?? '');
    if (body) body.hidden = folded;
  }
}

/** @param {Fold} name */
export function toggleFold(name) {
  commit(
    (lib) => {
      const folded = isMap(lib.folded) ? { ...lib.folded } : {};
      if (isFolded(name, lib)) delete folded[name];
      else folded[name] = true;
      lib.folded = folded;
    },
    { parts: ['settings'] },
  );
}

export function wireFolds() {
  document.addEventListener('click', (e) => {
    const btn = /** @type {HTMLElement | null} */ (/** @type {Element} */ (e.target).closest?.('button[data-fold]'));
    if (btn) toggleFold(/** @type {Fold} */ (btn.dataset.fold));
  });
}
