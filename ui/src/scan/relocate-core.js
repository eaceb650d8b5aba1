// The checks that keep a location's path honest, with no folder and no page: the shape of a
// typed Windows path, whether a folder the user names is the one they picked, whether a moved
// location would count games another one already counts, what a move changes, and which
// launcher records a rescan keeps.
import { clientName } from '../library/clients.js';
import { plural } from '../library/format.js';
import { folderKey } from '../library/paths.js';
import { isUnder } from './folder-scan-core.js';

export const MSG_PATH_SHAPE =
  'That is not a full Windows path. Type it the way Explorer shows it, such as D:\\Games or \\\\server\\share\\Games.';
export const MSG_PATH_SAME = 'That is the folder this location already uses.';

// Characters Windows never allows in a file or folder name (control characters too).
const BAD_CHARS = /[<>:"|?*]/;
const hasControl = (name) => [...name].some((c) => c.charCodeAt(0) < 32);

/**
 * Why a typed text is no full Windows path, or null when it is one: a drive letter with its
 * backslash ("D:\" and below) or a share ("\\server\share" and below), with no empty folder
 * names, no characters Windows refuses and no name ending in a blank or a dot (Windows drops
 * those, so the folder typed would not be the folder used).
 */
export function pathShapeError(text) {
  const t = String(text ?? '');
  if (t !== t.trim() || !t) return MSG_PATH_SHAPE;
  let rest;
  if (/^[a-zA-Z]:\\/.test(t)) rest = t.slice(3);
  else if (/^\\\\[^\\]+\\[^\\]+/.test(t)) rest = t.slice(2);
  else return MSG_PATH_SHAPE;
  if (rest === '') return null;
  const names = rest.replace(/\\$/, '').split('\\');
  for (const name of names) {
    if (!name || BAD_CHARS.test(name) || hasControl(name) || /[ .]$/.test(name)) return MSG_PATH_SHAPE;
  }
  return null;
}

/**
 * In a browser the page knows the picked folder only by its name, so the typed path must end
 * in that name (or, for a one-letter name such as "d", be that drive's root "D:\"): a path that
 * ends anywhere else would
 * file the folder's games under a place they are not.
 */
export function pickedPathError(text, rootName) {
  const shape = pathShapeError(text);
  if (shape) return shape;
  const name = String(rootName ?? '');
  const t = String(text);
  // A browser names a drive root by its letter alone; a folder may also just be called "d".
  if (/^[a-z]$/i.test(name) && folderKey(t) === `${name.toLowerCase()}:`) return null;
  const last = t.replace(/\\+$/, '').split('\\').pop() ?? '';
  if (last.toLowerCase() === name.toLowerCase()) return null;
  return `The path must end with the folder you picked, "${name}", such as D:\\Games\\${name}.`;
}

/** A location's games as they would be after a move to `next` (the location is not changed). */
export function movedGames(loc, next) {
  const old = String(loc.path ?? '');
  const cut = old.replace(/[\\/]+$/, '').length;
  const base = String(next).replace(/[\\/]+$/, '');
  return (Array.isArray(loc.games) ? loc.games : []).map((g) => {
    const inside = old && isUnder(g?.path, old);
    return { game: g, inside, path: inside ? base + String(g.path).slice(cut) : g?.path };
  });
}

const overlaps = (a, b) => isUnder(a, b) || isUnder(b, a);

/**
 * Why moving `loc` to `next` would make two locations count the same games, or null. Another
 * location at the same folder, or a game of another location at, inside or around a game folder
 * the move would give this one, is one install counted twice.
 */
export function relocateConflict(lib, loc, next) {
  const moved = movedGames(loc, next)
    .map((m) => m.path)
    .filter(Boolean);
  for (const other of lib.locations) {
    if (!other || other.id === loc.id) continue;
    const sameFolder = folderKey(other.path) === folderKey(next);
    const games = Array.isArray(other.games) ? other.games : [];
    if (sameFolder || games.some((g) => g?.path && moved.some((p) => overlaps(p, g.path)))) {
      return (
        `${other.path} is already in your library as ${clientName(other.client)}: both locations would count the same games. `
        + 'The path was not changed.'
      );
    }
  }
  return null;
}

/**
 * What a move will change, for the confirmation: how many games move with the location and
 * which of them the new folder does not hold (`present` tells, by the first folder name below
 * the new path).
 * @param {(name: string) => boolean} present
 */
export function relocateSummary(loc, next, present) {
  const moves = movedGames(loc, next).filter((m) => m.inside);
  const base = folderKey(next).length;
  const firstName = (m) =>
    String(m.path)
      .slice(base + 1)
      .split('\\')[0] ?? '';
  const missing = moves.filter((m) => !present(firstName(m)));
  const n = moves.length;
  let text = `${clientName(loc.client)} at ${loc.path} will be looked for at ${next}: ${n} ${plural(n, 'game')} move with it.`;
  if (missing.length) {
    const names = missing.slice(0, 3).map((m) => m.game.name);
    const more = missing.length > 3 ? ` and ${missing.length - 3} more` : '';
    text += ` Not in that folder: ${names.join(', ')}${more}.`;
  }
  return { text, missing: missing.length, moves: n };
}

// What a launcher recorded about a game, which a folder scan cannot know: a rescan keeps them.
const RECORDED = ['name', 'from', 'appId', 'launch', 'uninstall', 'art', 'lastPlayed', 'declaredBytes', 'footprint'];

/**
 * A rescanned game with what the library already knew of the same folder: the fresh sizes, and
 * the launcher's own title and records (a folder scan names games after their folders, so
 * "Baldur's Gate 3" would become "Baldurs Gate 3").
 */
export function keepRecorded(fresh, known) {
  if (!known) return fresh;
  const out = { ...fresh };
  for (const k of RECORDED) {
    const v = known[k];
    if (v !== undefined && v !== null && v !== '') out[k] = v;
  }
  return out;
}

/** The location already in the library at one of `paths`, if any, ignoring `exceptId`. */
export function alreadyIn(lib, paths, exceptId) {
  const keys = new Set(paths.map(folderKey));
  return lib.locations.find((l) => l && l.id !== exceptId && keys.has(folderKey(l.path))) ?? null;
}

export const alreadyText = (loc) => `Already in your library as ${clientName(loc.client)} — scan it again?`;
