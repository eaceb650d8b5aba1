// The automatic check's section of Settings: its interval and the folders it leaves out.
import { $ } from '../shell/dom.js';
import { esc } from '../library/format.js';
import { pickDirectory } from './folders.js';
import { toast } from '../shell/toast.js';
import { CHECK_INTERVALS, autoCheckOf, keepInCheck, leaveOutFolder, setCheckInterval } from './auto-check.js';

export function autoCheckHtml() {
  const s = autoCheckOf();
  const options = CHECK_INTERVALS.map(
    (c) => `<option value="${c.key}"${c.key === s.key ? ' selected' : ''}>${esc(c.label)}</option>`,
  ).join('');
  const folders = s.leaveOut.length
    ? `<ul class="leaveout">${s.leaveOut
        .map(
          (f) =>
            `<li><span class="mono" title="${esc(f)}">${esc(f)}</span>`
            + `<button type="button" class="btn small ghost" data-act="keepIn" data-path="${esc(f)}" aria-label="${esc(`Check again: ${f}`)}">Check again</button></li>`,
        )
        .join('')}</ul>`
    : '<p class="muted">No folder is left out.</p>';
  return (
    '<div class="row"><label for="checkEvery">Look for installed games</label>'
    + `<select id="checkEvery">${options}</select></div>`
    + '<p class="slbl">Left out of the check</p>'
    + folders
    + '<p class="muted small">Games and leftovers the check finds in these folders are not added. "Check now" leaves them out too.</p>'
    + '<div class="row"><button type="button" class="btn small" data-act="leaveOut">Leave a folder out…</button></div>'
  );
}

/** `redraw` refills Settings after each change. */
export function wireAutoCheck(redraw) {
  const dlg = $('#settingsDlg');
  dlg.addEventListener('change', (e) => {
    if (e.target.id !== 'checkEvery') return;
    setCheckInterval(e.target.value);
    redraw();
  });
  dlg.addEventListener('click', async (e) => {
    const btn = e.target.closest('[data-act="leaveOut"], [data-act="keepIn"]');
    if (!btn) return;
    if (btn.dataset.act === 'keepIn') {
      keepInCheck(btn.dataset.path);
      redraw();
      $('#settingsDlg [data-act="leaveOut"]')?.focus();
      return;
    }
    const dir = await pickDirectory();
    if (!dir?.path) return;
    if (!leaveOutFolder(dir.path)) toast(`${dir.path} is left out already.`);
    redraw();
  });
}
