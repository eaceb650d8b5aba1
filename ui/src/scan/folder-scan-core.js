// The decisions of the folder scan that need no folder and no page: the texts of the plan
// dialog, where a new location lies, how a scan's locations enter the library, the hint about
// Steam's other libraries and rewriting paths when a location moves.
import { clientName } from '../library/clients.js';
import { fmtBytes, plural } from '../library/format.js';
import { folderKey, isPosix, joinPath, within } from '../library/paths.js';

export const MSG_STOPPED = 'Scan stopped. Nothing was changed.';
export const MSG_PICK_AGAIN = 'Pick the folder again to rescan it.';
export const MSG_PATH_UPDATED = 'Path updated.';

const quoted = (name) => `"${name}"`;

/** Title, description and starting path of the plan dialog. */
export function planTexts(rootName, found, forceManual) {
  const manual = forceManual || found.length === 0;
  const n = found.length;
  const title = manual
    ? 'Describe this folder'
    : `${n} ${n === 1 ? 'library' : 'libraries'} found in ${quoted(rootName)}`;
  let desc;
  if (forceManual)
    desc = 'Tell Stowly which launcher these games belong to and whether the folder holds one game or many.';
  else if (manual)
    desc = `No known launcher layout was recognised under ${quoted(rootName)}. You can still add it as a library or a single game.`;
  else
    desc =
      'Sizes are measured by reading every file, so a large library can take a minute or two. The path field helps the dashboard group by drive.';
  // A browser only knows a drive root by its letter.
  const path = /^[a-z]$/i.test(rootName) ? `${rootName.toUpperCase()}:\\` : rootName;
  return { manual, title, desc, path };
}

export const foundCount = (n) => `${n} ${plural(n, 'game')}`;

/** The location of a detected library; a single game's location is the folder that holds it. */
export function locationPath(rootPath, rel, kind) {
  const path = joinPath(rootPath, rel);
  if (kind !== 'game') return path;
  const parent = path.replace(/\\[^\\]+$/, '');
  return parent || rootPath;
}

export const gamePath = (rootPath, rel) => (rel ? joinPath(rootPath, rel) : rootPath);

export const measuringStage = (client, game, i, total) =>
  `Measuring ${clientName(client)} · ${game}  (${i} of ${total})`;

export const logText = (bytes, name) => `${fmtBytes(bytes).padStart(10)}  ${name}`;

/** The closing toast; folders the scan could not list are named in it (`unlistedText`). */
export const addedText = (locations, games, bytes, failed = []) =>
  `Added ${locations} location${locations === 1 ? '' : 's'}, ${games} games, ${fmtBytes(bytes)}${unlistedText(failed) || '.'}`;

export const unreadText = (path, reason) => `Could not read ${path}: ${reason}`;

/**
 * What the closing toast adds for folders the scan could not list: "" when there were none,
 * else "; 1 folder could not be read: D:\Games\X" (the first two named, the rest counted). It
 * replaces the toast's closing full stop.
 * @param {{path: string}[]} failed
 */
export function unlistedText(failed) {
  const paths = [...new Set(failed.map((f) => f.path))];
  if (!paths.length) return '';
  const n = paths.length;
  const named = paths.slice(0, 2).join(', ');
  const more = n > 2 ? ` and ${n - 2} more` : '';
  return `; ${n} ${plural(n, 'folder')} could not be read: ${named}${more}`;
}

// A POSIX path (a Linux machine's) is compared as spelled: its system tells "Game" from "game".
const samePath = (a, b) =>
  isPosix(a) || isPosix(b)
    ? folderKey(a) === folderKey(b)
    : String(a ?? '').toLowerCase() === String(b ?? '').toLowerCase();

const gameFolderKey = (p) =>
  isPosix(p)
    ? folderKey(p)
    : String(p ?? '')
        .toLowerCase()
        .replace(/[\\/]+$/, '');

/** Adds games to a location; a game at a path it already holds replaces that one. */
function mergeGames(into, games) {
  const list = Array.isArray(into.games) ? into.games : [];
  for (const g of games) {
    const at = list.findIndex((x) => gameFolderKey(x?.path) === gameFolderKey(g.path));
    if (at >= 0) list[at] = g;
    else list.push(g);
  }
  into.games = list;
}

/**
 * Puts a scan's locations into the library and answers how many locations it really added.
 * The rescanned location goes first (by id, wherever the new scan found things), keeping only
 * the games that lie outside the rescanned folder (other single games merged into it). A new
 * library replaces any of its client at its path, and one of its client moved away from that
 * path; a new single game joins the location of its client at its parent folder, so two games in
 * one folder are both kept.
 */
export function commitLocations(lib, fresh, replaceId, rootPath = '') {
  let locs = lib.locations;
  const old = replaceId ? locs.find((l) => l?.id === replaceId) : null;
  if (old) {
    const others =
      old.kind === 'game' && Array.isArray(old.games) ? old.games.filter((g) => !isUnder(g?.path, rootPath)) : [];
    locs = others.length ? locs.map((l) => (l === old ? { ...old, games: others } : l)) : locs.filter((l) => l !== old);
  }
  let added = 0;
  for (const loc of fresh) {
    const same = (l) => l?.client === loc.client && samePath(l?.path, loc.path);
    const into = loc.kind === 'game' ? locs.find(same) : null;
    if (into) {
      mergeGames(into, loc.games);
      continue;
    }
    // A location moved away from this folder, which a scan just found games in, was moved by
    // mistake: the scan's copy takes its place, never both counted.
    const movedHere = (l) => l?.client === loc.client && l?.movedFrom != null && samePath(l.movedFrom, loc.path);
    locs = locs.filter((l) => !same(l) && !movedHere(l));
    locs.push(loc);
    added++;
  }
  lib.locations = locs;
  return added;
}

/** The hint about Steam libraries no location covers yet, or null. */
export function otherLibsHint(lib, found) {
  const all = [...new Set(found.flatMap((f) => f.otherLibs ?? []))];
  // E:\SteamLibrary2 is no library inside E:\SteamLibrary: paths meet at a separator.
  const missing = all.filter((p) => !lib.locations.some((l) => isUnder(l?.path, p)));
  if (!missing.length) return null;
  const n = missing.length;
  return (
    `Steam's library list also names ${n} other ${n === 1 ? 'library' : 'libraries'}: ${missing.join(', ')}. `
    + 'Scan those drives too, or run the PowerShell script to cover every drive at once.'
  );
}

/** Whether `path` is `folder` or lies inside it, ignoring case in a Windows path. */
export function isUnder(path, folder) {
  if (isPosix(folder)) return within(path, folder);
  const p = String(path ?? '').toLowerCase();
  const f = String(folder ?? '')
    .toLowerCase()
    .replace(/[\\/]+$/, '');
  if (!p.startsWith(f)) return false;
  return p.length === f.length || p[f.length] === '\\' || p[f.length] === '/';
}

/**
 * Moves a location to a new path: its games inside the old folder move with it, games elsewhere
 * keep their paths. A folder name that merely begins like the old one (D:\Games2 for D:\Games)
 * is not inside it.
 */
export function movePaths(loc, text) {
  const old = String(loc.path ?? '');
  const next = String(text ?? '').trim() || old;
  const cut = old.replace(/[\\/]+$/, '').length;
  for (const g of loc.games ?? []) {
    if (old && isUnder(g.path, old)) g.path = next.replace(/[\\/]+$/, '') + String(g.path).slice(cut);
  }
  loc.path = next;
}
