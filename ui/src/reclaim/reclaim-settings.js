// The Reclaim page's one setting, in the Settings dialog: how long a game may go unplayed
// before the page offers it. Kept with the library, so every window shares it.
import { commit } from '../library/changes.js';
import { $ } from '../shell/dom.js';
import { esc } from '../library/format.js';
import { state } from '../library/library.js';
import { STALE_MONTHS_CHOICES, staleMonthsOf } from './reclaim-core.js';

export function staleSettingHtml(lib = state) {
  const current = staleMonthsOf(lib);
  const options = STALE_MONTHS_CHOICES.map(
    (n) => `<option value="${n}"${n === current ? ' selected' : ''}>${esc(`${n} months`)}</option>`,
  ).join('');
  return (
    '<div class="row"><label for="staleMonths">Offer games not played for more than</label>'
    + `<select id="staleMonths">${options}</select></div>`
  );
}

export function wireStaleSetting() {
  $('#settingsDlg').addEventListener('change', (e) => {
    if (e.target.id !== 'staleMonths') return;
    const months = Number(e.target.value);
    if (!STALE_MONTHS_CHOICES.includes(months)) return;
    commit((lib) => {
      lib.reclaim = { ...(lib.reclaim && typeof lib.reclaim === 'object' ? lib.reclaim : {}), staleMonths: months };
    });
  });
}
