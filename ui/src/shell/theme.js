// Dark is the default; light applies when chosen, or when the system prefers it and no choice
// was stored. Canvas colours are read at drawing time, so every change redraws the treemap.
import { readTheme, writeTheme } from '../library/storage.js';

const lightQuery = () => globalThis.matchMedia?.('(prefers-color-scheme: light)');

export function currentTheme() {
  const t = document.documentElement.dataset.theme;
  if (t === 'light' || t === 'dark') return t;
  return lightQuery()?.matches ? 'light' : 'dark';
}

export function applyTheme(theme) {
  const root = document.documentElement;
  if (theme) root.dataset.theme = theme;
  else delete root.dataset.theme;
  writeTheme(theme);
}

export function applyStoredTheme() {
  const t = readTheme();
  if (t) document.documentElement.dataset.theme = t;
}

export function wireTheme(button, redraw) {
  button.addEventListener('click', () => {
    applyTheme(currentTheme() === 'light' ? 'dark' : 'light');
    redraw();
  });
  lightQuery()?.addEventListener?.('change', redraw);
}
