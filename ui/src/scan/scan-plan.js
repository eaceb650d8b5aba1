// The plan dialog between finding and measuring: confirm what was found and the folder's full
// path, or describe the folder by hand.
import { CLIENTS } from '../library/clients.js';
import { later } from '../shell/clock.js';
import { $ } from '../shell/dom.js';
import { esc } from '../library/format.js';
import { clientChip } from '../shell/marks.js';
import { foundCount, planTexts } from './folder-scan-core.js';
import { pickedPathError } from './relocate-core.js';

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

/** The check of the typed path while the dialog is open; null when nothing is checked. */
let checkPath = null;

/**
 * Opens the dialog; resolves to the plan, or undefined when the user cancelled. In the desktop
 * host the path is the picked folder's own and cannot be changed; in a browser, which knows the
 * picked folder only by its name, the typed path must be a full path ending in that name.
 * `client` presets the manual client choice (a folder the library already files under one).
 */
export function askScanPlan(root, found, forceManual, { client: preset = 'other' } = {}) {
  const dlg = $('#scanDlg');
  const t = planTexts(root.name, found, forceManual);
  $('#scanTitle').textContent = t.title;
  $('#scanDesc').textContent = t.desc;
  const field = $('#rootPath');
  field.value = t.path;
  field.readOnly = !!root.native;
  const err = $('#rootPathErr');
  err.textContent = '';
  err.hidden = true;
  field.removeAttribute('aria-invalid');
  checkPath = root.native ? null : () => pickedPathError(field.value.trim(), root.name);
  const list = $('#foundList');
  list.innerHTML = t.manual ? '' : foundListHtml(root.name, found);
  list.hidden = t.manual;
  $('#manualFields').hidden = !t.manual;
  const client = $('#manClient');
  client.innerHTML = CLIENTS.map((c) => `<option value="${esc(c.key)}">${esc(c.name)}</option>`).join('');
  client.value = preset;
  dlg.returnValue = '';
  dlg.showModal();
  later(() => field.select(), SELECT_PATH_MS);
  return new Promise((resolve) => {
    dlg.addEventListener(
      'close',
      () => {
        checkPath = null;
        if (dlg.returnValue !== 'ok') return resolve(undefined);
        return resolve({
          rootPath: root.native ? root.path : field.value.trim(),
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
  // A path that would file the folder's games somewhere else keeps the dialog open, saying why.
  $('#scanForm').addEventListener('submit', (e) => {
    const why = checkPath?.();
    if (!why) return;
    e.preventDefault();
    const err = $('#rootPathErr');
    err.textContent = why;
    err.hidden = false;
    const field = $('#rootPath');
    field.setAttribute('aria-invalid', 'true');
    field.focus();
  });
}
