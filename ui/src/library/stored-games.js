// The games of each location are stored apart from the list of locations, under a key named for
// the folder (launcher and path). A rescan stamps every location anew (new id, new scan time) but
// leaves most folders' games as they were, so it rewrites the short list of locations and only
// the game lists that changed, each in place, instead of the whole library. Whatever fails in
// between, every stored location still finds a list of its own folder's games.

export const GAMES_PREFIX = 'stowly.v2.games.';
const REF = /^[0-9a-z]+-[0-9a-z]+(?:-[0-9]+)?$/;

/** A short key for a text: its length and a 64-bit hash of its characters. */
export function hashRef(text) {
  let h1 = 0xdeadbeef;
  let h2 = 0x41c6ce57;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    h1 = Math.imul(h1 ^ c, 2654435761);
    h2 = Math.imul(h2 ^ c, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return `${text.length.toString(36)}-${(h2 >>> 0).toString(36)}${(h1 >>> 0).toString(36).padStart(7, '0')}`;
}

export const gamesKey = (ref) => `${GAMES_PREFIX}${ref}`;

const isMap = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

/**
 * The stored form of a list of locations: each location's games replaced by `gamesRef`, the key
 * of their text in `texts`, named for the folder. A folder listed twice (or a hash shared by two
 * folders) gets a numbered key for each further listing, and so does a list whose key `taken`
 * refuses for its text (a key a backup still points at, holding other games). A location without
 * a games list is stored as it is.
 * @param {any[]} locations
 * @param {(ref: string, text: string) => boolean} [taken]
 * @returns {{locations: Array<{gamesRef?: string}>, texts: Map<string, string>}}
 */
export function splitGames(locations, taken = () => false) {
  const texts = new Map();
  const stored = locations.map((loc) => {
    if (!isMap(loc) || !Array.isArray(loc.games)) return loc;
    const { games, ...rest } = loc;
    const base = hashRef(`${loc.client}|${String(loc.path ?? '').toLowerCase()}`);
    const text = JSON.stringify(games);
    let ref = base;
    for (let n = 2; texts.has(ref) || taken(ref, text); n++) ref = `${base}-${n}`;
    texts.set(ref, text);
    // The list's hash makes the list of locations change whenever a list does, so another
    // window sees one change to take up, and can tell a list written after it.
    return { ...rest, gamesRef: ref, gamesHash: hashRef(text) };
  });
  return { locations: stored, texts };
}

/**
 * Puts the games back into stored locations, in place. Lists stored inline (as pages before this
 * wrote them) are taken as they are.
 * @param {(key: string) => string|null} read
 * @param {{check?: boolean}} [options] `check`: also tell which lists are not the ones the
 *   locations were written with (a save since, or one under way)
 * @returns {{missing: string[], unreadable: Map<string, string>, changed: string[]}} refs with no
 *   stored text, and refs whose text is not a list (with that text); those locations get no games
 */
export function joinGames(locations, read, options = {}) {
  const check = options.check ?? false;
  const missing = [];
  const unreadable = new Map();
  const changed = [];
  for (const loc of locations) {
    if (!isMap(loc) || Array.isArray(loc.games) || typeof loc.gamesRef !== 'string') continue;
    const ref = loc.gamesRef;
    const raw = REF.test(ref) ? read(gamesKey(ref)) : null;
    let games = null;
    if (raw === null) missing.push(ref);
    else {
      try {
        games = JSON.parse(raw);
      } catch {
        // Taken up below as unreadable.
      }
      if (!Array.isArray(games)) {
        unreadable.set(ref, raw);
        games = null;
      }
    }
    if (check && raw !== null && hashRef(raw) !== loc.gamesHash) changed.push(ref);
    delete loc.gamesRef;
    delete loc.gamesHash;
    loc.games = games ?? [];
  }
  return { missing, unreadable, changed };
}

const REF_IN_TEXT = /"gamesRef"\s*:\s*"([^"\\]{1,80})"/g;

/**
 * The game lists a stored text of locations points at, read from the text itself rather than
 * parsed, so a damaged copy (cut short, or of a shape this page does not know) still names them.
 * @param {string|null} text
 * @returns {string[]}
 */
export function refsIn(text) {
  if (typeof text !== 'string') return [];
  return [...text.matchAll(REF_IN_TEXT)].map((m) => m[1]).filter((ref) => REF.test(ref));
}

/** Every stored game list's ref in `storage` (backups and other keys aside). */
export function storedRefs(storage) {
  const out = [];
  for (let i = 0; i < storage.length; i++) {
    const key = storage.key(i);
    const ref = key?.startsWith(GAMES_PREFIX) ? key.slice(GAMES_PREFIX.length) : '';
    if (REF.test(ref)) out.push(ref);
  }
  return out;
}
