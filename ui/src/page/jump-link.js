// "Jump to games": from the top of the page (the first stop of the keyboard) and from the top bar
// straight to the games table, past the panels and location cards above it. The keyboard lands
// on the first game's button where rows have one, else on the table's heading.
import { $ } from '../shell/dom.js';
import { showPage } from './pages.js';
import { renderRest } from './render.js';
import { ui } from '../library/library.js';

export function jumpToGames() {
  if (ui.page !== 'installed') showPage('installed');
  // At start the table may still wait for the rest of the page to be drawn.
  renderRest();
  const section = $('#gamesSec');
  const target = /** @type {HTMLElement} */ ($('#tbody button') ?? $('#gamesHead'));
  section.scrollIntoView({ block: 'start' });
  target.focus({ preventScroll: true });
}

export function wireJumpLinks() {
  document.addEventListener('click', (e) => {
    const link = /** @type {Element} */ (e.target).closest?.('[data-act="jump-games"]');
    if (!link) return;
    e.preventDefault();
    jumpToGames();
  });
}
