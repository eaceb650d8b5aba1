// Earlier pages keyed a game by its path lower-cased, whatever the system. On a Linux machine
// that named "/home/deck/Games/Foo" and "/home/deck/games/foo" alike, so those keys are taken
// over by the games they belonged to: shelf places, game information, launch overrides and
// pictures stay with their game instead of being left under a key nothing asks for.
import { gameKey, isPosix, legacyGameKey } from './paths.js';

/** The prefix of an executable's icon kept per game in `icons` (the shelf's pictures). */
export const ICON_PREFIX = 'ico2|';

const isMap = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

/** Old key → the current keys of the games it stood for (two, when paths differ only by case). */
function legacyNames(lib) {
  const out = new Map();
  const current = new Set();
  for (const loc of Array.isArray(lib?.locations) ? lib.locations : []) {
    if (!Array.isArray(loc?.games)) continue;
    for (const g of loc.games) {
      const view = { client: loc.client, path: g?.path };
      const key = gameKey(view);
      current.add(key);
      if (!isPosix(view.path)) continue;
      const old = legacyGameKey(view);
      if (old === key) continue;
      const keys = out.get(old) ?? [];
      if (!keys.includes(key)) keys.push(key);
      out.set(old, keys);
    }
  }
  return { renames: out, current };
}

function moveMembers(map, renames, current, prefix = '') {
  if (!isMap(map)) return;
  for (const [old, keys] of renames) {
    const from = `${prefix}${old}`;
    if (!Object.hasOwn(map, from)) continue;
    for (const key of keys) {
      const to = `${prefix}${key}`;
      if (!Object.hasOwn(map, to))
        Object.defineProperty(map, to, { value: map[from], writable: true, enumerable: true, configurable: true });
    }
    // The old spelling may be a game of its own (a folder really named in lower case).
    if (!current.has(old)) delete map[from];
  }
}

/**
 * Renames, in place, what `lib` keeps under old keys of its POSIX games to their current keys.
 * A current key that already holds something keeps it.
 */
export function adoptLegacyKeys(lib) {
  const { renames, current } = legacyNames(lib);
  if (!renames.size) return;
  if (Array.isArray(lib.shelf)) {
    const shelf = [];
    for (const k of lib.shelf) {
      const keys = renames.get(k);
      for (const n of keys && !current.has(k) ? keys : [k]) if (!shelf.includes(n)) shelf.push(n);
    }
    lib.shelf = shelf;
  }
  moveMembers(lib.meta, renames, current);
  moveMembers(lib.launchOverride, renames, current);
  moveMembers(lib.icons, renames, current, ICON_PREFIX);
}
