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
