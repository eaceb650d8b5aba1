// "/" jumps to the search box, except where it should type a slash or has no search to reach.
import { anyDialogOpen } from './dialogs.js';
import { $ } from './dom.js';
import { ui } from '../library/library.js';

const typesText = (el) => !!el && (el.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(el.tagName));

export function wireSlashKey() {
  document.addEventListener('keydown', (e) => {
    if (e.key !== '/' || e.ctrlKey || e.altKey || e.metaKey) return;
    if (typesText(e.target) || anyDialogOpen() || ui.page === 'shelf') return;
    e.preventDefault();
    const box = $('#search');
    box.focus();
    box.select();
  });
}

/**
 * Keys on a button inside a card that is one Tab stop: Right and Down go to the next of its
 * `buttons`, Left to the one before (round the ends), Up and Escape back to the card. Answers
 * whether the key was one of those; Alt with an arrow is left to the card's own keys.
 * @param {KeyboardEvent} e
 * @param {HTMLElement} card
 * @param {HTMLElement[]} buttons
 */
export function walkCardButtons(e, card, buttons) {
  const i = buttons.indexOf(/** @type {HTMLElement} */ (e.target));
  if (i < 0) return false;
  const step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1 }[e.key];
  if (step && !e.altKey) {
    e.preventDefault();
    buttons[(i + step + buttons.length) % buttons.length].focus();
    return true;
  }
  if (e.key === 'Escape' || e.key === 'ArrowUp') {
    e.preventDefault();
    e.stopPropagation();
    card.focus();
    return true;
  }
  return false;
}
