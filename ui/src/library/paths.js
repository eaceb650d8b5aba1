// Path rules the page needs without touching a file system. Two kinds of path reach it: Windows
// paths (drive letters and shares, backslashes, case-insensitive) and, from a Linux machine, POSIX
// paths (a leading "/", "/" between names, case-sensitive). A path's own first character tells
// which, so one library may hold both without confusing them.

/** A POSIX path: it starts with "/" (after blanks, as a report may carry them). */
export const isPosix = (path) =>
  String(path ?? '')
    .trimStart()
    .startsWith('/');

/** The separator a path joins its names with. */
export const sepOf = (path) => (isPosix(path) ? '/' : '\\');

// "/" stays itself; any other POSIX path loses its trailing slashes.
const trimPosix = (path) => path.replace(/(.)\/+$/, '$1');

// Where desktops mount removable media: a folder there is a card's or a stick's own mount point.
const MEDIA = /^(\/run\/media\/[^/]+\/[^/]+|\/media\/[^/]+\/[^/]+|\/mnt\/[^/]+)(?:\/|$)/;

/**
 * The mount point holding a POSIX path: the longest of `mounts` that is the path or one of its
 * folders, else "/" (every POSIX path lies on the root filesystem when nothing closer is known).
 * A path under a media folder that no listed mount point holds is on a medium not present (a
 * card out of its slot): its own mount point is the drive, not the root filesystem, whose bar
 * it would otherwise swell.
 * @param {string} path
 * @param {Iterable<string>} mounts
 */
function mountOf(path, mounts) {
  const p = trimPosix(path.trim());
  let best = '/';
  for (const raw of mounts) {
    const m = trimPosix(String(raw ?? '').trim());
    if (!m.startsWith('/') || m.length <= best.length) continue;
    if (p === m || p.startsWith(`${m}/`)) best = m;
  }
  if (best === '/') return MEDIA.exec(p)?.[1] ?? best;
  return best;
}

/**
 * "D:" for drive-letter paths, "\\server" for shares; for a POSIX path the mount point among
 * `drives` (the report's `drives` records, or their `drive` names) that holds it; else the first
 * path segment.
 * @param {unknown} path
 * @param {Iterable<{drive?: unknown}|string>} [drives]
 */
export function driveOf(path, drives = []) {
  if (path == null || path === '') return 'Unknown';
  const raw = String(path);
  const t = raw.trim();
  if (t.startsWith('/')) {
    const mounts = [];
    for (const d of drives) mounts.push(typeof d === 'string' ? d : String(d?.drive ?? ''));
    return mountOf(t, mounts);
  }
  const letter = /^([a-zA-Z]):/.exec(t);
  if (letter) return `${letter[1].toUpperCase()}:`;
  const share = /^\\\\([^\\]+)/.exec(t);
  if (share) return `\\\\${share[1]}`;
  return raw.split(/[\\/]/)[0] || 'Unknown';
}

/** A drive name as the report's `drives` spell it: letters upper-cased, mount points as they are. */
export const driveName = (drive) => {
  const t = String(drive ?? '');
  return isPosix(t) ? trimPosix(t.trim()) : t.toUpperCase();
};

export function joinPath(a, b) {
  a = a == null ? '' : String(a);
  b = b == null ? '' : String(b);
  if (!b) return a;
  if (!a) return b;
  if (isPosix(a)) return `${a.replace(/\/+$/, '')}/${b.replace(/^\/+/, '')}`;
  return `${a.replace(/[\\/]+$/, '')}\\${b}`;
}

/**
 * One spelling per folder, for telling whether two paths name the same one. Windows: lower case,
 * backslashes, no trailing separator. POSIX: as spelled (the system tells "Game" from "game"),
 * without trailing slashes.
 */
export const folderKey = (path) => {
  const t = String(path ?? '');
  if (isPosix(t)) return trimPosix(t.trim());
  return t.toLowerCase().replace(/\//g, '\\').replace(/\\+$/, '');
};

/** Whether folder key `a` is `b`, or one lies inside the other (keys from `folderKey`). */
export function keysNest(a, b) {
  if (a === b) return true;
  const inside = (p, f) => f !== '' && p.startsWith(f) && (p[f.length] === sepOf(f) || f.endsWith('/'));
  return inside(a, b) || inside(b, a);
}

/** Whether `path` is `folder` or lies inside it. */
export function within(path, folder) {
  const p = folderKey(path);
  const f = folderKey(folder);
  if (!f || !p.startsWith(f)) return false;
  return p.length === f.length || p[f.length] === sepOf(f) || f === '/';
}

/**
 * A game's identity across rescans: the client, "|", and the install path without trailing
 * separators; a Windows path lower-cased, so "D:\Games\Foo\" and "d:\games\foo" are the same
 * game, a POSIX path as spelled.
 */
export function gameKey(game) {
  const path = game?.path == null ? '' : String(game.path);
  if (isPosix(path)) return `${game?.client ?? ''}|${trimPosix(path)}`;
  return `${game?.client ?? ''}|${path.toLowerCase().replace(/[\\/]+$/, '')}`;
}

/**
 * The key earlier pages stored a game under: every path lower-cased. It differs from `gameKey`
 * only for POSIX paths with capitals, whose stored shelf places and game information are found
 * through it (see `adoptLegacyKeys`).
 */
export function legacyGameKey(game) {
  const path = game?.path == null ? '' : String(game.path);
  return `${game?.client ?? ''}|${path.toLowerCase().replace(/[\\/]+$/, '')}`;
}
