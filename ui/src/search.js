// The search box renders only after a pause in typing, so each keystroke stays cheap.
import { $ } from './dom.js';
import { ui } from './library.js';

export const SEARCH_DEBOUNCE_MS = 120;

export function wireSearch(render) {
  let timer = 0;
  $('#search').addEventListener('input', (e) => {
    ui.search = e.target.value;
    clearTimeout(timer);
    timer = setTimeout(render, SEARCH_DEBOUNCE_MS);
  });
}
