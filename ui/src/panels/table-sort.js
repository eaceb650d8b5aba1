// Ordering of the games table. Text compares by the locale with numeric collation (so "Game 2"
// precedes "Game 10"); anything else compares as numbers with missing values as 0.
import { clientName } from '../library/clients.js';
import { onFirstUse } from '../library/format.js';

const numberedOrder = onFirstUse(() => new Intl.Collator(undefined, { numeric: true }));

/** Sort keys that start descending; the others start ascending. */
const DESCENDING_FIRST = new Set(['bytes', 'files', 'lastModified', 'lastPlayed']);

const valueOf = (g, key) => (key === 'client' ? clientName(g.client) : g[key]);

export function compareBy(key) {
  return (a, b) => {
    const va = valueOf(a, key);
    const vb = valueOf(b, key);
    if (typeof va === 'string' || typeof vb === 'string')
      return numberedOrder().compare(va == null ? '' : String(va), vb == null ? '' : String(vb));
    return (Number(va) || 0) - (Number(vb) || 0);
  };
}

const byName = compareBy('name');

/**
 * Sorted by `key` in direction `dir`; games equal on it follow by name, A to Z whichever the
 * direction, so a column of many equal values (a drive, a client, no date) still reads in order.
 * The sort is stable: games equal on both keep list order.
 */
export function sortGames(games, key, dir) {
  const cmp = compareBy(key);
  return [...games].sort((a, b) => cmp(a, b) * dir || (key === 'name' ? 0 : byName(a, b)));
}

/** The sort after a header click: the same key flips, a new key starts in its natural direction. */
export function nextSort({ sortKey, sortDir }, key) {
  if (key === sortKey) return { sortKey, sortDir: -sortDir };
  return { sortKey: key, sortDir: DESCENDING_FIRST.has(key) ? -1 : 1 };
}
