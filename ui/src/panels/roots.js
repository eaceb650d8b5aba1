// Install roots the launchers declared; independent of the filters.
import { clientSlot } from '../library/clients.js';
import { $ } from '../shell/dom.js';
import { esc, textOrder } from '../library/format.js';
import { state } from '../library/library.js';
import { clientChip } from '../shell/marks.js';

export function rootsHtml(roots) {
  return [...roots]
    .sort((a, b) => clientSlot(a.client) - clientSlot(b.client) || textOrder().compare(String(a.path), String(b.path)))
    .map(
      (r) =>
        `<div class="rrow">${clientChip(r.client)}`
        + `<span class="rpath mono" title="${esc(r.path)}">${esc(r.path)}</span>`
        + `<span class="rfrom">${esc(r.from)}</span>`
        + (r.exists === false ? '<span class="bad">missing on disk</span>' : '<span class="good">exists</span>')
        + '</div>',
    )
    .join('');
}

export function renderRoots() {
  const roots = state.roots;
  $('#rootsSec').hidden = roots.length === 0;
  $('#rootsSub').textContent = `${roots.length} folders`;
  $('#roots').innerHTML = rootsHtml(roots);
}
