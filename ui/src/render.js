// The full redraw: every panel rebuilt from the library and the view state, in a fixed order.
import { NATIVE } from './bridge.js';
import { $, $$ } from './dom.js';
import { allGames, scan, state } from './library.js';

export function render() {
  const all = allGames();
  const empty = state.locations.length === 0;
  $('#emptyState').hidden = !empty;
  for (const el of $$('.needs-data')) el.hidden = empty;
  if (NATIVE) $('#scanPanel').hidden = !(empty || (scan.running && scan.visible));
  if (NATIVE) {
    $('#tabInstalledN').textContent = all.length ? String(all.length) : '';
    $('#tabShelfN').textContent = state.shelf.length ? String(state.shelf.length) : '';
  }
}

/** The treemap reads its colours and size at drawing time; the installed page owns it. */
export function redrawTreemap() {}
