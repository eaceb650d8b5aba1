// Which games are shown: the filter sets, size and source choices and the search text, plus
// the facet figures that tell what each chip would select under the other filters.
import { clientName, clientSlot } from '../library/clients.js';
import { textOrder } from '../library/format.js';
import { genresOf, ui } from '../library/library.js';

const GIB = 1024 ** 3;

export function filtersActive() {
  return (
    ui.clientFilter.size > 0
    || ui.driveFilter.size > 0
    || ui.genreFilter.size > 0
    || ui.minGB > 0
    || ui.source !== ''
    || ui.search.trim() !== ''
  );
}

export function hasGenres(game, genres) {
  if (!genres.size) return true;
  const own = genresOf(game);
  for (const g of genres) if (!own.includes(g)) return false;
  return true;
}

export function toggleIn(set, key) {
  if (set.has(key)) set.delete(key);
  else set.add(key);
}

/** Name, path, client name, drive and genres in one lower-case text, so a query may span fields. */
export function searchText(g) {
  return [g.name, g.path, clientName(g.client), g.drive, genresOf(g).join(' ')]
    .map((v) => (v == null ? '' : String(v)))
    .join(' ')
    .toLowerCase();
}

/** @param {'client'|'drive'|'genre'} [skip] leaves that one filter out (for facet counts). */
export function filteredGames(games, skip) {
  const q = ui.search.trim().toLowerCase();
  const min = ui.minGB * GIB;
  const { clientFilter: cf, driveFilter: df, genreFilter: gf, source } = ui;
  return games.filter(
    (g) =>
      (skip === 'client' || !cf.size || cf.has(g.client))
      && (skip === 'drive' || !df.size || df.has(g.drive))
      && (skip === 'genre' || hasGenres(g, gf))
      && (g.bytes || 0) >= min
      && (!source || source === g.source)
      && (!q || searchText(g).includes(q)),
  );
}

function tally(games, keysOf) {
  const out = new Map();
  for (const g of games) {
    for (const k of keysOf(g)) {
      const t = out.get(k) ?? { n: 0, bytes: 0 };
      t.n++;
      t.bytes += g.bytes || 0;
      out.set(k, t);
    }
  }
  return out;
}

/** The chips of each row, from the whole library, in display order. */
export function chipKeys(all) {
  const clients = [...new Set(all.map((g) => g.client))].sort(
    (a, b) => clientSlot(a) - clientSlot(b) || textOrder().compare(clientName(a), clientName(b)),
  );
  const driveBytes = tally(all, (g) => [g.drive]);
  const drives = [...driveBytes.keys()].sort((a, b) => driveBytes.get(b).bytes - driveBytes.get(a).bytes);
  const genreCount = tally(all, (g) => new Set(genresOf(g)));
  const genres = [...genreCount.keys()].sort(
    (a, b) => genreCount.get(b).n - genreCount.get(a).n || textOrder().compare(a, b),
  );
  return { clients, drives, genres };
}

/** Drops chosen keys that no chip offers any more (a drive whose last location went away). */
export function pruneFilters(keys) {
  for (const [set, offered] of [
    [ui.clientFilter, keys.clients],
    [ui.driveFilter, keys.drives],
    [ui.genreFilter, keys.genres],
  ]) {
    const have = new Set(offered);
    for (const k of [...set]) if (!have.has(k)) set.delete(k);
  }
}

/** Per chip: the games it would select together with all the other filters as they stand. */
export function facets(all) {
  const shown = filteredGames(all, 'genre').filter((g) => hasGenres(g, ui.genreFilter));
  return {
    clients: tally(filteredGames(all, 'client'), (g) => [g.client]),
    drives: tally(filteredGames(all, 'drive'), (g) => [g.drive]),
    genres: tally(shown, (g) => new Set(genresOf(g))),
  };
}
