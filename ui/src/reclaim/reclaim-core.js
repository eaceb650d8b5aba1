// What the Reclaim page offers to free, decided without the page: the groups, their entries
// with a one-line reason each, and the totals. A folder is freed once, so it is counted in the
// first group that lists it, in the order the groups are shown: leftovers, the one group the page
// itself can move and the only one the headline counts, then what is the user's call (a second
// copy, an unfinished install, growth past the launcher's size, a game not played for long),
// where a game not played for long lists only what nothing else did.
import { clientName } from '../library/clients.js';
import { fmtBytes, fmtDate } from '../library/format.js';
import { editionWords, normName, sameGameKind } from '../info/names.js';
import { driveOf, folderKey, isPosix, keysNest } from '../library/paths.js';

export const STALE_MONTHS_DEFAULT = 6;
export const STALE_MONTHS_CHOICES = [3, 6, 12, 24];
const GIB = 1024 ** 3;
/** An install has grown when it measures this much more than its launcher declares, both. */
export const GROWN_SHARE = 0.2;
export const GROWN_MIN_BYTES = GIB;

/** An orphan's evidence: the launcher's own records do not name the folder, and no more. */
export const orphanReason = (client) =>
  `${clientName(client)} has no record of this folder. It may hold saves, mods or a game installed another way.`;

export const LEFTOVER_REASONS = {
  download: 'Unfinished download',
  shader: 'Shader cache of a game no longer installed',
  workshop: 'Workshop content of a game no longer installed',
  prefix: 'May hold saves of a game without cloud saves',
  appData: 'Data of a Flatpak app no longer installed',
};
const KIND_TITLES = {
  orphan: 'Orphaned game folders',
  download: 'Unfinished downloads',
  cache: 'Caches and workshop content',
  prefix: 'Prefixes of games no longer installed',
  appData: 'Data of removed Flatpak apps',
};
// Prefixes come after the caches: they are the ones most likely to hold something worth keeping.
const KIND_ORDER = ['orphan', 'download', 'cache', 'appData', 'prefix'];

export const INCOMPLETE_REASON = 'The launcher reports this install as not finished';

/** @typedef {{type: 'game'|'leftover', key: string, name: string, path: string, client: string,
 *   drive: string, bytes: number, reason: string, section?: string, game?: object, leftover?: object}} ReclaimEntry
 * @typedef {{id: string, title: string, total: number, entries: ReclaimEntry[]}} ReclaimGroup */

export function leftoverReason(l) {
  if (l.kind === 'cache') return /workshop/i.test(l.from) ? LEFTOVER_REASONS.workshop : LEFTOVER_REASONS.shader;
  if (l.kind === 'download') return LEFTOVER_REASONS.download;
  if (l.kind === 'prefix') return LEFTOVER_REASONS.prefix;
  if (l.kind === 'appData') return LEFTOVER_REASONS.appData;
  return orphanReason(l.client);
}

/** The Steam app id a game is known by on the store: its own for a Steam game, else none. */
const ownStoreId = (g) => (g.client === 'steam' && g.appId ? String(g.appId) : '');

/**
 * Whether two installs are the same product, so that one is a second copy of the other: the
 * same store id through two launchers, or the same name with the same edition words and
 * sequel numbers. One launcher's same app id is one install reached twice, never two copies.
 * @param {(g: import('../library/library.js').GameView) => string} [storeId]
 */
export function sameProduct(a, b, storeId = ownStoreId) {
  if (folderKey(a.path) === folderKey(b.path)) return false;
  const appA = a.appId ? String(a.appId) : '';
  if (a.client === b.client && appA && appA === String(b.appId ?? '')) return false;
  const idA = storeId(a);
  if (idA && a.client !== b.client && idA === storeId(b)) return true;
  const n = normName(a.name);
  return n !== '' && n === normName(b.name) && sameGameKind(a.name, b.name);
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
const nests = keysNest;

/**
 * @param {{games: import('../library/library.js').GameView[],
 *   leftovers: import('../library/leftovers.js').Leftover[], now: number, staleMonths: number,
 *   nameOf?: (l: import('../library/leftovers.js').Leftover) => string,
 *   storeId?: (g: import('../library/library.js').GameView) => string, drives?: {drive: string}[]}} input
 *   `games` as the totals count them (countedGames), `leftovers` as stored; `nameOf` names a
 *   leftover (its folder's name unless told), `storeId` gives a game's Steam app id as the store
 *   lookup found it (a Steam game's own unless told), `drives` the library's drives (a POSIX
 *   leftover's drive is the mount point holding it)
 * @returns {{groups: ReclaimGroup[], freeable: number}} `freeable`: what moving the leftovers frees
 */
export function reclaimGroups({
  games,
  leftovers,
  now,
  staleMonths,
  nameOf = (l) => lastName(l.path),
  storeId = ownStoreId,
  drives = [],
}) {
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
      name: nameOf(l),
      path: l.path,
      client: l.client,
      drive: driveOf(l.path, drives),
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

  // Installs that may pair, gathered into sets by name (with its edition words) and by store
  // id, so no two games are compared that share neither; in each set the copy worth keeping
  // stays and only those that are the same product as it are offered.
  const open = games.filter((g) => g.path && free(g));
  const parent = open.map((_, i) => i);
  const find = (i) => {
    while (parent[i] !== i) i = parent[i] = parent[parent[i]];
    return i;
  };
  const firstWith = new Map();
  const link = (key, i) => {
    const j = firstWith.get(key);
    if (j === undefined) firstWith.set(key, i);
    else parent[find(i)] = find(j);
  };
  open.forEach((g, i) => {
    const n = normName(g.name);
    if (n) link(`n|${n}|${editionWords(g.name).join(' ')}`, i);
    const id = storeId(g);
    if (id) link(`s|${id}`, i);
  });
  const sets = new Map();
  open.forEach((g, i) => {
    const r = find(i);
    if (!sets.has(r)) sets.set(r, []);
    sets.get(r).push(g);
  });
  const twice = [];
  for (const list of sets.values()) {
    if (list.length < 2) continue;
    const [keep, ...rest] = list.sort(keepFirst);
    for (const g of rest) {
      if (!sameProduct(keep, g, storeId)) continue;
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

  return { groups, freeable: freeableOf(groups) };
}

// Only the leftovers: the rest is the user's call, or (growth) nothing a move can free.
const freeableOf = (groups) => groups.find((gr) => gr.id === 'leftovers')?.total ?? 0;

/** The groups with only the entries `keep` accepts, totals recomputed. */
export function filterGroups({ groups }, keep) {
  const shown = groups.map((gr) => {
    const entries = gr.entries.filter(keep);
    return { ...gr, entries, total: entries.reduce((n, e) => n + e.bytes, 0) };
  });
  return { groups: shown, freeable: freeableOf(shown) };
}

/** "Up to N GB can be freed by moving leftovers", N in GB with one decimal below 100. */
export function headline(bytes) {
  const gb = bytes / GIB;
  return `Up to ${gb >= 100 ? Math.round(gb) : gb.toFixed(1)} GB can be freed by moving leftovers`;
}

/** The heading over the groups the page counts out of the headline. */
export const YOURS_TITLE = 'Your call: not counted above';
export const YOURS_TEXT =
  'Stowly moves none of these. A second copy, an unfinished or grown install or a game you have not played for long may still be wanted: uninstall it through its launcher if you choose. Each group shows its own total.';
/**
 * Where a move sends a folder, in the words of its machine: a POSIX path is a Linux machine's,
 * whose desktop keeps a trash; any other goes to the Recycle Bin.
 */
export const binOf = (path) => (isPosix(path) ? BINS.trash : BINS.recycle);
export const BINS = {
  recycle: { name: 'Recycle Bin', the: 'the Recycle Bin', move: 'Move to Recycle Bin' },
  trash: { name: 'Trash', the: 'the Trash', move: 'Move to Trash' },
};
/** The Reclaim page's bin: the trash when the leftovers it shows are a Linux machine's. */
export const pageBin = (leftovers) =>
  leftovers.length && leftovers.every((l) => isPosix(l?.path)) ? BINS.trash : BINS.recycle;

export const recycleNote = (bin = BINS.recycle) =>
  `Moved folders go to ${bin.the}: their space returns when ${bin.the} is emptied.`;
export const RECYCLE_NOTE = recycleNote();
