// The filter bar: chip rows with facet figures, size and source choices, reset and summary.
import { clientColor, clientName } from '../library/clients.js';
import { refresh } from '../library/changes.js';
import { $ } from '../shell/dom.js';
import { facets, filtersActive, toggleIn } from '../library/filters.js';
import { esc, fmtBytes, fmtInt, plural } from '../library/format.js';
import { driveText, logoFor, shownBytes, ui } from '../library/library.js';

const ROWS = {
  c: { set: () => ui.clientFilter, attr: 'data-c' },
  d: { set: () => ui.driveFilter, attr: 'data-d' },
  g: { set: () => ui.genreFilter, attr: 'data-g' },
};

function chip(kind, key, label, color, facet, mark) {
  const set = ROWS[kind].set();
  const on = !set.size || set.has(key);
  const cls = `chip filter${on ? ' on' : ''}${facet ? '' : ' none'}`;
  const title = facet
    ? `${facet.n} ${plural(facet.n, 'game')}, ${fmtBytes(facet.bytes)}`
    : 'Nothing here matches the other filters';
  return (
    `<span class="${cls}" ${ROWS[kind].attr}="${esc(key)}" style="--c:${color}" role="button" tabindex="0" aria-pressed="${set.has(key)}" title="${esc(title)}">`
    + `${mark}${esc(label)}<em>${facet ? esc(fmtBytes(facet.bytes)) : '—'}</em></span>`
  );
}

const logoMark = (client) => {
  const logo = logoFor(client);
  return logo ? `<img class="lg" src="${esc(logo)}" alt="">` : '<i></i>';
};

export function filterChipsHtml(keys, all, games) {
  const f = facets(all, games);
  const none = (text) => `<span class="nochips">${text}</span>`;
  return {
    clients: keys.clients.length
      ? keys.clients.map((c) => chip('c', c, clientName(c), clientColor(c), f.clients.get(c), logoMark(c))).join('')
      : none('No clients yet'),
    drives: keys.drives.length
      ? keys.drives.map((d) => chip('d', d, driveText(d), 'var(--accent)', f.drives.get(d), '<i></i>')).join('')
      : none('No drives yet'),
    genres: keys.genres.map((g) => chip('g', g, g, 'var(--s6)', f.genres.get(g), '<i></i>')).join(''),
  };
}

export function summaryText(all, games) {
  const size = fmtBytes(games.reduce((s, g) => s + shownBytes(g, ui.driveFilter), 0));
  return filtersActive()
    ? `${fmtInt(games.length)} of ${fmtInt(all.length)} games match · ${size}`
    : `Showing everything · ${fmtInt(all.length)} games · ${size}`;
}

/** Rebuilds the bar. The caller has already pruned the sets against `keys`. */
export function renderFilters(all, games, keys) {
  const html = filterChipsHtml(keys, all, games);
  $('#filters').innerHTML = html.clients;
  $('#driveFilters').innerHTML = html.drives;
  $('#genreFilters').innerHTML = html.genres;
  $('#genreRow').hidden = keys.genres.length === 0;
  $('#minSize').value = String(ui.minGB);
  $('#srcFilter').value = ui.source;
  const box = $('#search');
  if (box.value !== ui.search) box.value = ui.search;
  $('#resetFilters').hidden = !filtersActive();
  $('#filterSummary').textContent = summaryText(all, games);
}

export function resetFilters() {
  ui.clientFilter.clear();
  ui.driveFilter.clear();
  ui.genreFilter.clear();
  ui.minGB = 0;
  ui.source = '';
  ui.search = '';
}

const rowOf = (el) => Object.values(ROWS).find((r) => el.hasAttribute(r.attr));

export function wireFilterBar() {
  const bar = $('#filterBar');
  const toggleChip = (el) => {
    const row = rowOf(el);
    toggleIn(row.set(), el.getAttribute(row.attr));
    refresh();
  };
  bar.addEventListener('click', (e) => {
    const el = e.target.closest('.chip.filter');
    if (el) toggleChip(el);
    else if (e.target.closest('#resetFilters')) {
      resetFilters();
      refresh();
    }
  });
  bar.addEventListener('keydown', (e) => {
    const el = e.target.closest?.('.chip.filter');
    if (!el || (e.key !== 'Enter' && e.key !== ' ')) return;
    e.preventDefault();
    const { attr } = rowOf(el);
    const key = el.getAttribute(attr);
    toggleChip(el);
    // The row was redrawn; keep the keyboard on the same chip.
    [...bar.querySelectorAll(`[${attr}]`)].find((c) => c.getAttribute(attr) === key)?.focus();
  });
  // The panels that the filters left empty offer the same reset; the search box takes the
  // focus, as the button that had it is drawn away.
  $('#pageInstalled').addEventListener('click', (e) => {
    if (!e.target.closest?.('[data-act="reset-filters"]')) return;
    resetFilters();
    refresh();
    $('#search').focus();
  });
  bar.addEventListener('change', (e) => {
    if (e.target.id === 'minSize') ui.minGB = Number(e.target.value) || 0;
    else if (e.target.id === 'srcFilter') ui.source = e.target.value;
    else return;
    refresh();
  });
}
