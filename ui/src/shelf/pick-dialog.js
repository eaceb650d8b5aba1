// "Add games": a searchable, genre-filtered list of the games not on the shelf yet.
import { commit } from '../library/changes.js';
import { clientName } from '../library/clients.js';
import { later } from '../shell/clock.js';
import { $ } from '../shell/dom.js';
import { hasGenres, toggleIn } from '../library/filters.js';
import { esc, fmtBytes, textOrder } from '../library/format.js';
import { allGames, genresOf, state } from '../library/library.js';
import { clientChip } from '../shell/marks.js';
import { gameKey } from '../library/paths.js';
import { addToShelf } from '../library/shelf.js';

export const PICK_FOCUS_MS = 50;
export const NOTHING_TO_PICK = 'Nothing matches, or everything is on the shelf already.';

/** Memory only: the search is emptied on every opening, the genre choice is kept. */
export const pick = { search: '', genres: new Set() };

/** The genre chips and the listed games, by the picker's search and genre choice. */
export function pickModel(games = allGames()) {
  const shelved = new Set(state.shelf);
  const candidates = games.filter((g) => !shelved.has(gameKey(g)));
  const genres = [...new Set(candidates.flatMap(genresOf))].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  for (const g of [...pick.genres]) if (!genres.includes(g)) pick.genres.delete(g);
  const q = pick.search.trim().toLowerCase();
  const seen = new Set();
  const rows = candidates
    .filter((g) => hasGenres(g, pick.genres))
    .filter((g) => !q || [g.name, clientName(g.client), genresOf(g).join(' ')].join(' ').toLowerCase().includes(q))
    // One row per game key: two entries for one folder would otherwise be added twice.
    .filter((g) => !seen.has(gameKey(g)) && seen.add(gameKey(g)))
    .sort((a, b) => textOrder().compare(String(a.name ?? ''), String(b.name ?? '')));
  return { genres, rows };
}

export function pickHtml({ genres, rows }) {
  const chips = genres
    .map((g) => {
      const on = !pick.genres.size || pick.genres.has(g);
      return `<span class="chip filter${on ? ' on' : ''}" data-g="${esc(g)}" style="--c:var(--s6)" role="button" tabindex="0" aria-pressed="${pick.genres.has(g)}"><i></i>${esc(g)}</span>`;
    })
    .join('');
  const list = rows.length
    ? rows
        .map(
          (g) =>
            `<div class="pick-row" data-key="${esc(gameKey(g))}"><div class="pinfo"><b>${esc(g.name)}</b>`
            + `<div class="psub">${clientChip(g.client)}<span>${esc(genresOf(g).join(' · '))}</span><span class="mono">${esc(fmtBytes(g.bytes))}</span></div></div>`
            + '<button type="button" class="btn small" data-act="add">Add</button></div>',
        )
        .join('')
    : `<div class="pick-row none muted">${esc(NOTHING_TO_PICK)}</div>`;
  return { chips, list, addAll: rows.length ? `Add all shown (${rows.length})` : 'Add all shown' };
}

let shownKeys = [];

export function renderPick() {
  const model = pickModel();
  const html = pickHtml(model);
  shownKeys = model.rows.map(gameKey);
  $('#pickGenres').innerHTML = html.chips;
  $('#pickList').innerHTML = html.list;
  const all = $('#pickAddAll');
  all.textContent = html.addAll;
  all.disabled = !model.rows.length;
}

export function openPicker() {
  pick.search = '';
  $('#pickSearch').value = '';
  renderPick();
  $('#pickDlg').showModal();
  later(() => $('#pickSearch').focus(), PICK_FOCUS_MS);
}

function addAllShown() {
  const keys = shownKeys;
  commit(
    (lib) => {
      const on = new Set(lib.shelf);
      for (const k of keys) {
        if (!on.has(k)) {
          lib.shelf.push(k);
          on.add(k);
        }
      }
    },
    { parts: ['shelf'] },
  );
  renderPick();
}

export function wirePicker() {
  const dlg = $('#pickDlg');
  $('#pickSearch').addEventListener('input', (e) => {
    pick.search = e.target.value;
    renderPick();
  });
  // A search field spends Escape on clearing its text, so the dialog would stay open; here
  // Escape always closes, as it does everywhere else in the dialog.
  $('#pickSearch').addEventListener('keydown', (e) => {
    if (e.key !== 'Escape') return;
    e.preventDefault();
    dlg.close();
  });
  const toggleChip = (chip) => {
    toggleIn(pick.genres, chip.dataset.g);
    renderPick();
  };
  dlg.addEventListener('click', (e) => {
    const chip = e.target.closest('#pickGenres .chip');
    if (chip) return toggleChip(chip);
    if (e.target.closest('#pickAddAll')) return addAllShown();
    if (e.target.closest('#pickDone')) return dlg.close();
    const add = e.target.closest('.pick-row [data-act="add"]');
    if (add) {
      addToShelf(add.closest('.pick-row').dataset.key);
      renderPick();
    }
    return undefined;
  });
  dlg.addEventListener('keydown', (e) => {
    const chip = e.target.closest?.('#pickGenres .chip');
    if (!chip || (e.key !== 'Enter' && e.key !== ' ')) return;
    e.preventDefault();
    const g = chip.dataset.g;
    toggleChip(chip);
    [...$('#pickGenres').children].find((c) => c.dataset.g === g)?.focus();
  });
}
