// The plan dialog between finding and measuring: confirm what was found and the folder's full
// path, or describe the folder by hand.
import { CLIENTS } from '../library/clients.js';
import { later } from '../shell/clock.js';
import { $ } from '../shell/dom.js';
import { esc } from '../library/format.js';
import { clientChip } from '../shell/marks.js';
import { foundCount, planTexts } from './folder-scan-core.js';

export const SELECT_PATH_MS = 50;

/** @typedef {{rootPath: string, manual: boolean, client: string, mode: 'library'|'game'}} ScanPlan */

export function foundListHtml(rootName, found) {
  return found
    .map((f) => {
      const where = f.rel || '(this folder)';
      return (
        `<div class="found-row">${clientChip(f.client)}<span class="frel" title="${esc(f.rel || rootName)}">${esc(where)}</span>`
        + `<span class="fcount">${esc(foundCount(f.games.length))}</span></div>`
      );
    })
    .join('');
}

/** Opens the dialog; resolves to the plan, or undefined when the user cancelled. */
export function askScanPlan(root, found, forceManual) {
  const dlg = $('#scanDlg');
  const t = planTexts(root.name, found, forceManual);
  $('#scanTitle').textContent = t.title;
  $('#scanDesc').textContent = t.desc;
  const field = $('#rootPath');
  field.value = t.path;
  const list = $('#foundList');
  list.innerHTML = t.manual ? '' : foundListHtml(root.name, found);
  list.hidden = t.manual;
  $('#manualFields').hidden = !t.manual;
  const client = $('#manClient');
  client.innerHTML = CLIENTS.map((c) => `<option value="${esc(c.key)}">${esc(c.name)}</option>`).join('');
  client.value = 'other';
  dlg.returnValue = '';
  dlg.showModal();
  later(() => field.select(), SELECT_PATH_MS);
  return new Promise((resolve) => {
    dlg.addEventListener(
      'close',
      () => {
        if (dlg.returnValue !== 'ok') return resolve(undefined);
        return resolve({
          rootPath: field.value.trim() || root.name,
          manual: t.manual,
          client: client.value,
          mode: $('#manMode').value === 'game' ? 'game' : 'library',
        });
      },
      { once: true },
    );
  });
}

export function wireScanPlan() {
  // "Cancel" is a plain button so that Enter in the path field submits with "Measure sizes".
  $('#scanCancel').addEventListener('click', () => $('#scanDlg').close(''));
}
