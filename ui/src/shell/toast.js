// One toast element; each message restarts a single timer so it stays 2.6 s after the latest.
import { $ } from './dom.js';

export const TOAST_MS = 2600;
let timer = 0;

export function toast(message) {
  const el = $('#toast');
  el.textContent = message;
  el.classList.add('show');
  clearTimeout(timer);
  timer = setTimeout(() => el.classList.remove('show'), TOAST_MS);
}
