// What the Reclaim page offers to free, decided without the page: the groups, their entries
// with a one-line reason each, and the totals. A folder is freed once, so it is counted in the
// first group that lists it, in the order the groups are shown: from what is surely waste
// (leftovers, a second copy, an unfinished install, growth past the launcher's size) to the
// user's own judgement (a game not played for long), which lists only what nothing else did.
import { clientName } from '../library/clients.js';
import { fmtBytes, fmtDate } from '../library/format.js';
import { normName } from '../info/names.js';
import { driveOf, folderKey } from '../library/paths.js';

export const STALE_MONTHS_DEFAULT = 6;
export const STALE_MONTHS_CHOICES = [3, 6, 12, 24];
const GIB = 1024 ** 3;
/** An install has grown when it measures this much more than its launcher declares, both. */
export const GROWN_SHARE = 0.2;
export const GROWN_MIN_BYTES = GIB;

export const LEFTOVER_REASONS = {
  orphan: 'No installed game uses this folder',
  download: 'Unfinished download',
  shader: 'Shader cache of a game no longer installed',
  workshop: 'Workshop content of a game no longer installed',
};
const KIND_TITLES = {
  orphan: 'Orphaned game folders',
  download: 'Unfinished downloads',
  cache: 'Caches and workshop content',
};
const KIND_ORDER = ['orphan', 'download', 'cache'];

export const INCOMPLETE_REASON = 'The launcher reports this install as not finished';

/** @typedef {{type: 'game'|'leftover', key: string, name: string, path: string, client: string,
 *   drive: string, bytes: number, reason: string, section?: string, game?: object, leftover?: object}} ReclaimEntry
 * @typedef {{id: string, title: string, total: number, entries: ReclaimEntry[]}} ReclaimGroup */

export function leftoverReason(l) {
  if (l.kind === 'cache') return /workshop/i.test(l.from) ? LEFTOVER_REASONS.workshop : LEFTOVER_REASONS.shader;
  return LEFTOVER_REASONS[l.kind] ?? LEFTOVER_REASONS.orphan;
}

/** The months a game may go unplayed before it is offered; the stored choice when it is one. */
export function staleMonthsOf(lib) {
  const n = Number(lib?.reclaim?.staleMonths);
  return STALE_MONTHS_CHOICES.includes(n) ? n : STALE_MONTHS_DEFAULT;
}

/** The moment `months` calendar months before `now`. */
export function staleCutoff(now, months) {
  const d = new Date(now);
  d.setMonth(d.getMonth() - months);
  return d.getTime();
}

/** How much more an install measures than its launcher declares, when that counts as grown. */
export function grownBy(game) {
  const declared = Number(game.declaredBytes) || 0;
  const extra = (Number(game.bytes) || 0) - declared;
  return declared > 0 && extra >= GROWN_MIN_BYTES && extra >= declared * GROWN_SHARE ? extra : 0;
}

const lastName = (path) => String(path).split(/[\\/]/).filter(Boolean).pop() || String(path);
const bySizeDesc = (a, b) => b.bytes - a.bytes;
const playedAt = (g) => Date.parse(g.lastPlayed ?? '') || 0;
// The copy of a twice-installed game worth keeping: the one played last, else the larger one.
const keepFirst = (a, b) => playedAt(b) - playedAt(a) || (Number(b.bytes) || 0) - (Number(a.bytes) || 0);

function gameEntry(g, reason, bytes = Number(g.bytes) || 0) {
  return {
    type: 'game',
    key: folderKey(g.path),
    name: g.name,
    path: g.path,
    client: g.client,
    drive: g.drive ?? driveOf(g.path),
    bytes,
    reason,
    game: g,
  };
}

// A folder inside another, in either direction; the same folder counts too.
const nests = (a, b) => a === b || a.startsWith(`${b}\\`) || b.startsWith(`${a}\\`);

/**
 * @param {{games: import('../library/library.js').GameView[],
 *   leftovers: import('../library/leftovers.js').Leftover[], now: number, staleMonths: number}} input
 *   `games` as the totals count them (countedGames), `leftovers` as stored
 * @returns {{groups: ReclaimGroup[], total: number}}
 */
export function reclaimGroups({ games, leftovers, now, staleMonths }) {
  const claimed = new Set();
  const free = (g) => !claimed.has(folderKey(g.path));
  const groups = [];
  const add = (id, title, entries) => {
    for (const e of entries) claimed.add(e.key);
    groups.push({ id, title, entries, total: entries.reduce((n, e) => n + e.bytes, 0) });
  };

  // A folder a library game lives in (or around) is no leftover, whatever an older report said.
  const gameKeys = games.map((g) => folderKey(g.path)).filter(Boolean);
  const left = leftovers
    .filter((l) => !gameKeys.some((k) => nests(folderKey(l.path), k)))
    .map((l) => ({
      type: 'leftover',
      key: folderKey(l.path),
      name: lastName(l.path),
      path: l.path,
      client: l.client,
      drive: driveOf(l.path),
      bytes: Number(l.bytes) || 0,
      reason: leftoverReason(l),
      section: `${clientName(l.client)} · ${KIND_TITLES[l.kind] ?? KIND_TITLES.orphan}`,
      leftover: l,
    }))
    .sort(
      (a, b) =>
        a.client.localeCompare(b.client)
        || KIND_ORDER.indexOf(a.leftover.kind) - KIND_ORDER.indexOf(b.leftover.kind)
        || bySizeDesc(a, b),
    );
  add('leftovers', 'Leftovers', left);

  const copies = new Map();
  for (const g of games) {
    const n = normName(g.name);
    if (!n || !g.path) continue;
    if (!copies.has(n)) copies.set(n, []);
    copies.get(n).push(g);
  }
  const twice = [];
  for (const list of copies.values()) {
    if (new Set(list.map((g) => folderKey(g.path))).size < 2) continue;
    // A copy another group already frees leaves the others to keep; otherwise one is kept.
    const open = list.filter(free).sort(keepFirst);
    const keep = open.length === list.length ? open[0] : open.shift();
    for (const g of open) {
      if (g === keep) continue;
      twice.push(gameEntry(g, `Also installed through ${clientName(keep.client)}: ${keep.path}`));
    }
  }
  add('twice', 'Installed twice', twice.sort(bySizeDesc));

  add(
    'incomplete',
    'Incomplete installs',
    games
      .filter((g) => free(g) && g.state === 'incomplete')
      .map((g) => gameEntry(g, INCOMPLETE_REASON))
      .sort(bySizeDesc),
  );

  add(
    'grown',
    "Grown past the launcher's size",
    games
      .filter((g) => free(g) && grownBy(g) > 0)
      .map((g) =>
        gameEntry(
          g,
          `${fmtBytes(grownBy(g))} more than the ${fmtBytes(g.declaredBytes)} ${clientName(g.client)} records`,
          grownBy(g),
        ),
      )
      .sort(bySizeDesc),
  );

  const cutoff = staleCutoff(now, staleMonths);
  add(
    'stale',
    'Not played for a long time',
    games
      .filter((g) => free(g) && playedAt(g) && playedAt(g) < cutoff)
      .map((g) => gameEntry(g, `Last played ${fmtDate(g.lastPlayed)}`))
      .sort(bySizeDesc),
  );

  return { groups, total: groups.reduce((n, gr) => n + gr.total, 0) };
}

/** The groups with only the entries `keep` accepts, totals recomputed. */
export function filterGroups({ groups }, keep) {
  const shown = groups.map((gr) => {
    const entries = gr.entries.filter(keep);
    return { ...gr, entries, total: entries.reduce((n, e) => n + e.bytes, 0) };
  });
  return { groups: shown, total: shown.reduce((n, gr) => n + gr.total, 0) };
}

/** "Up to N GB can be freed", N in GB with one decimal below 100. */
export function headline(total) {
  const gb = total / GIB;
  return `Up to ${gb >= 100 ? Math.round(gb) : gb.toFixed(1)} GB can be freed`;
}
