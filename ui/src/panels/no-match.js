// What the panels say when the filters leave no game: the search text the user typed, and the
// way back, instead of the texts of an empty library.
import { esc } from '../library/format.js';
import { filtersActive } from '../library/filters.js';
import { ui } from '../library/library.js';

/** The sentence for the current filters, or null when no filter is in force. */
export function noMatchText() {
  if (!filtersActive()) return null;
  const q = ui.search.trim();
  if (!q) return 'No games match the filters';
  const others = ui.clientFilter.size || ui.driveFilter.size || ui.genreFilter.size || ui.minGB > 0 || ui.source;
  return `No games match '${q}'${others ? ' with the other filters' : ''}`;
}

export const RESET_BUTTON = '<button type="button" class="btn small" data-act="reset-filters">Reset filters</button>';

/** The block a panel shows in place of its figures: the sentence and "Reset filters". */
export function noMatchHtml(text = noMatchText()) {
  return `<div class="empty-viz nomatch"><span>${esc(text)}</span>${RESET_BUTTON}</div>`;
}
