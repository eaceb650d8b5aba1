// Windows path rules the page needs without touching a file system.

/** "D:" for drive-letter paths, "\\server" for shares, else the first path segment. */
export function driveOf(path) {
  if (path == null || path === '') return 'Unknown';
  const raw = String(path);
  const t = raw.trim();
  const letter = /^([a-zA-Z]):/.exec(t);
  if (letter) return `${letter[1].toUpperCase()}:`;
  const share = /^\\\\([^\\]+)/.exec(t);
  if (share) return `\\\\${share[1]}`;
  return raw.split(/[\\/]/)[0] || 'Unknown';
}

export function joinPath(a, b) {
  a = a == null ? '' : String(a);
  b = b == null ? '' : String(b);
  if (!b) return a;
  if (!a) return b;
  return `${a.replace(/[\\/]+$/, '')}\\${b}`;
}

/**
 * One spelling per folder, for telling whether two paths name the same one: lower case,
 * backslashes, no trailing separator.
 */
export const folderKey = (path) =>
  String(path ?? '')
    .toLowerCase()
    .replace(/\//g, '\\')
    .replace(/\\+$/, '');

/**
 * A game's identity across rescans: the client, "|", and the lower-cased install path without
 * trailing separators, so "D:\Games\Foo\" and "d:\games\foo" are the same game.
 */
export function gameKey(game) {
  const path = game?.path == null ? '' : String(game.path);
  return `${game?.client ?? ''}|${path.toLowerCase().replace(/[\\/]+$/, '')}`;
}
