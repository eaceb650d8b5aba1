// Which games are shown: the filter sets, size and source choices and the search text, plus
// the facet figures that tell what each chip would select under the other filters.
import { clientName, clientSlot } from './clients.js';
import { textOrder } from './format.js';
import { diskShares, genresOf, shownBytes, ui } from './library.js';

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

/** Name, path, client name, drive and genres: the fields a search looks in. */
const searchFields = (g) =>
  [g.name, g.path, clientName(g.client), g.drive, genresOf(g).join(' ')].map((v) => (v == null ? '' : String(v)));

// Accents fold away ("pokemon" finds "Pokémon"), and anything that is not a letter or a digit
// separates words ("counter strike" finds "Counter-Strike", "baldurs" finds "Baldur's").
const fold = (text) =>
  text
    .normalize('NFD')
    .replace(/\p{M}+/gu, '')
    .toLowerCase();
const WORD_GAP = /[^\p{L}\p{N}]+/u;
const wordsOf = (text) => fold(text).split(WORD_GAP).filter(Boolean);

/** True when `core` starts at the start of one of the words, read with the gaps between them closed. */
function startsAWord(words, core) {
  const joined = words.join('');
  let at = 0;
  const starts = new Set();
  for (const w of words) {
    starts.add(at);
    at += w.length;
  }
  for (let i = joined.indexOf(core); i >= 0; i = joined.indexOf(core, i + 1)) if (starts.has(i)) return true;
  return false;
}

/**
 * The search as one test per game. A game matches when the typed text occurs in its fields as
 * one text (so a query may span fields: "steam d:" finds a Steam game on D:), or when each word of
 * the query, in any order, occurs in that text or starts a word of one field with punctuation
 * left out ("counterstrike" and "counter-strike" find "Counter-Strike 2"). Single letters only
 * match as typed: "d:" is a drive, not every game whose name starts with a D.
 * @returns {((g: object) => boolean) | null} null for a query of blanks, which narrows nothing
 */
export function searchMatcher(query) {
  const q = String(query ?? '')
    .trim()
    .toLowerCase();
  if (!q) return null;
  const tokens = q.split(/\s+/).map((t) => ({ text: fold(t), core: wordsOf(t).join('') }));
  return (g) => {
    const fields = searchFields(g);
    const text = fields.join(' ').toLowerCase();
    if (text.includes(q)) return true;
    const folded = fold(text);
    let fieldWords;
    return tokens.every((t) => {
      if (folded.includes(t.text)) return true;
      if (t.core.length < 2) return false;
      fieldWords ??= fields.map(wordsOf);
      return fieldWords.some((words) => startsAWord(words, t.core));
    });
  };
}

/** The drives holding a game's bytes: its folder's, then those of its footprint entries. */
export const drivesOf = (g) => (g.parts?.length ? [...new Set([g.drive, ...g.parts.map((p) => p.drive)])] : [g.drive]);

/** @param {'client'|'drive'|'genre'} [skip] leaves that one filter out (for facet counts). */
export function filteredGames(games, skip) {
  const matches = searchMatcher(ui.search);
  const min = ui.minGB * GIB;
  const { clientFilter: cf, driveFilter: df, genreFilter: gf, source } = ui;
  return games.filter(
    (g) =>
      (skip === 'client' || !cf.size || cf.has(g.client))
      && (skip === 'drive' || !df.size || drivesOf(g).some((d) => df.has(d)))
      && (skip === 'genre' || hasGenres(g, gf))
      && (g.bytes || 0) >= min
      && (!source || source === g.source)
      && (!matches || matches(g)),
  );
}

// A game weighs its disk use: its folder and its footprint, within the drive filter.
function tally(games, keysOf, bytesOf = (g) => shownBytes(g, ui.driveFilter)) {
  const out = new Map();
  for (const g of games) {
    const bytes = bytesOf(g);
    for (const k of keysOf(g)) {
      const t = out.get(k) ?? { n: 0, bytes: 0 };
      t.n++;
      t.bytes += bytes;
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
  // A drive's bytes are what lies on it: a card game's prefix counts on the internal drive.
  const driveBytes = tally(
    diskShares(all),
    (g) => [g.drive],
    (g) => g.bytes || 0,
  );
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

/**
 * Per chip: the games it would select together with all the other filters as they stand.
 * @param {object[]} all
 * @param {object[]} [shown] `filteredGames(all)`, when the caller has it already
 */
export function facets(all, shown = filteredGames(all)) {
  // Leaving out a filter with nothing chosen leaves the shown games: filtering again would
  // only repeat the pass over every game. (The genre facets count the shown games themselves.)
  const without = (skip, chosen) => (chosen.size ? filteredGames(all, skip) : shown);
  return {
    clients: tally(without('client', ui.clientFilter), (g) => [g.client]),
    drives: tally(
      diskShares(without('drive', ui.driveFilter)),
      (g) => [g.drive],
      (g) => g.bytes || 0,
    ),
    genres: tally(shown, (g) => new Set(genresOf(g))),
  };
}
