import { $ } from './dom.js';

export function showHint(message) {
  $('#hintText').textContent = message;
  $('#hintNotice').hidden = false;
}

export function wireNotices() {
  $('#hintNotice').addEventListener('click', (e) => {
    if (e.target.closest('[data-act="dismiss"]')) $('#hintNotice').hidden = true;
  });
}
