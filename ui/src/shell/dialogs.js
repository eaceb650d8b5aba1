// Modal confirmation. Escape and Cancel both answer false; only the OK button answers true.
import { $ } from './dom.js';

export function confirmDlg(title, text, okLabel = 'Confirm') {
  const dlg = $('#confirmDlg');
  $('#confirmTitle').textContent = title;
  $('#confirmText').textContent = text;
  $('#confirmOk').textContent = okLabel;
  dlg.returnValue = '';
  dlg.showModal();
  return new Promise((resolve) => {
    dlg.addEventListener('close', () => resolve(dlg.returnValue === 'ok'), { once: true });
  });
}

export const anyDialogOpen = () => !!document.querySelector('dialog[open]');
