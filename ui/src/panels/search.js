// The search box renders only after a pause in typing, so each keystroke stays cheap.
import { refresh } from '../library/changes.js';
import { $ } from '../shell/dom.js';
import { ui } from '../library/library.js';

export const SEARCH_DEBOUNCE_MS = 120;

export function wireSearch() {
  let timer = 0;
  $('#search').addEventListener('input', (e) => {
    ui.search = e.target.value;
    clearTimeout(timer);
    timer = setTimeout(refresh, SEARCH_DEBOUNCE_MS);
  });
}
