// Which page shows: installed games, the shelf or Reclaim. A tab changes the view state and
// refreshes; the redraw then shows that page and draws what it needs.
import { $, $$ } from '../shell/dom.js';
import { refresh } from '../library/changes.js';
import { ui } from '../library/library.js';
import { redrawTreemap } from '../treemap/treemap.js';
import { renderShelf } from '../shelf/shelf-page.js';
import { renderReclaim } from '../reclaim/reclaim.js';

export function showPage(page) {
  ui.page = page;
  refresh('page');
}

/** Shows the page of the view state, with its tab marked, and draws what it shows. */
export function drawPage() {
  const { page } = ui;
  $('#pageInstalled').hidden = page !== 'installed';
  $('#pageShelf').hidden = page !== 'shelf';
  $('#pageReclaim').hidden = page !== 'reclaim';
  for (const tab of $$('#tabs .tab')) {
    const on = tab.dataset.page === page;
    tab.classList.toggle('on', on);
    if (on) tab.setAttribute('aria-current', 'page');
    else tab.removeAttribute('aria-current');
  }
  if (page === 'installed') redrawTreemap();
  else if (page === 'shelf') renderShelf();
  else if (page === 'reclaim') renderReclaim();
  window.scrollTo(0, 0);
}

export function wireTabs() {
  $('#tabs').addEventListener('click', (e) => {
    const tab = e.target.closest('.tab');
    if (tab) showPage(tab.dataset.page);
  });
}
