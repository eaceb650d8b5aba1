// Recognising launcher layouts under a picked folder: a breadth-first walk that gives every
// folder to the first rule that matches it and never descends into a match.
import { SKIP_DIRS } from '../library/clients.js';
import { joinPath } from '../library/paths.js';

export const MAX_DEPTH = 5;
export const PROGRESS_EVERY = 20;

/**
 * @typedef {{name: string, handle: object, rel: string}} FoundGame
 * @typedef {{client: string, rel: string, handle: object, kind: 'library'|'game', games: FoundGame[],
 *   otherLibs?: string[]}} Detection
 * @typedef {{readDir: (dir: object) => Promise<{dirs: {name: string, handle: object}[], files: {name: string, handle: object}[]}>,
 *   readText: (dir: object, name: string) => Promise<string|undefined>, stopped: () => boolean,
 *   progress: (visited: number, rel: string) => void, pause: () => Promise<unknown>}} DetectDeps
 */

const APP_MANIFEST = /^appmanifest_\d+\.acf$/i;
const GOG_INFO = /^goggame-\d+\.info$/i;
const UE_DIRS = ['ue_4.27', 'ue_5.0', 'ue_5.1', 'ue_5.2', 'ue_5.3', 'ue_5.4', 'ue_5.5', 'ue_5.6'];

/** The first value of a quoted key in a Steam text file, the key compared ignoring case. */
export function vdfValue(text, key) {
  const m = new RegExp(`"${key}"\\s+"([^"]*)"`, 'i').exec(text);
  return m ? m[1] : '';
}

/** Library paths named by Steam's library list, doubled backslashes undone. */
export function vdfLibraryPaths(text) {
  return [...String(text).matchAll(/"path"\s+"([^"]+)"/g)].map((m) => m[1].replace(/\\\\/g, '\\'));
}

const gamesOf = (match, dirs, except = []) =>
  dirs
    .filter((d) => !except.includes(d.name.toLowerCase()))
    .map((d) => ({ name: d.name, handle: d.handle, rel: joinPath(match.rel, d.name) }));

async function steamLibrary(match, listing, io) {
  const common = listing.dirs.find((d) => d.name.toLowerCase() === 'common');
  if (!common) return null;
  const names = new Map();
  for (const f of listing.files.filter((x) => APP_MANIFEST.test(x.name))) {
    const text = await io.readText(match.handle, f.name);
    if (!text) continue;
    const name = vdfValue(text, 'name');
    const dir = vdfValue(text, 'installdir');
    if (name && dir) names.set(dir.toLowerCase(), name);
  }
  const vdf = listing.files.find((f) => f.name.toLowerCase() === 'libraryfolders.vdf');
  const vdfText = vdf ? await io.readText(match.handle, vdf.name) : undefined;
  const rel = joinPath(match.rel, common.name);
  const games = (await io.readDir(common.handle)).dirs.map((d) => ({
    name: names.get(d.name.toLowerCase()) ?? d.name,
    handle: d.handle,
    rel: joinPath(rel, d.name),
  }));
  return {
    client: 'steam',
    rel,
    handle: common.handle,
    kind: 'library',
    games,
    otherLibs: vdfText ? vdfLibraryPaths(vdfText) : [],
  };
}

async function gogName(game, io) {
  const info = (await io.readDir(game.handle)).files.find((f) => GOG_INFO.test(f.name));
  if (!info) return game.name;
  try {
    const name = JSON.parse((await io.readText(game.handle, info.name)) ?? '')?.name;
    return name == null || name === '' ? game.name : String(name);
  } catch {
    return game.name;
  }
}

/**
 * Layout rules in order. `test` sees the lower-case folder and parent names; `result` builds the
 * detection (null records nothing). `atLeastOne` drops a library left without games.
 */
export const RULES = [
  {
    test: (f) => f.depth > 0 && f.name !== 'battle.net' && (f.files.has('.product.db') || f.dirs.has('.battle.net')),
    result: (m) => ({
      client: 'battlenet',
      rel: m.rel,
      handle: m.handle,
      kind: 'game',
      games: [{ name: m.realName, handle: m.handle, rel: m.rel }],
    }),
  },
  { test: (f) => f.name === 'steamapps', result: steamLibrary },
  {
    test: (f) => f.name === 'gog games' || (f.name === 'games' && f.parent === 'gog galaxy'),
    result: async (m, listing, io) => {
      const games = gamesOf(m, listing.dirs);
      for (const g of games) g.name = await gogName(g, io);
      return { client: 'gog', games };
    },
  },
  { test: (f) => f.name === 'ea games' || f.name === 'origin games', client: 'ea' },
  { test: (f) => f.name === 'games' && f.parent === 'ubisoft game launcher', client: 'ubisoft' },
  {
    test: (f) => f.name === 'epic games',
    client: 'epic',
    except: ['launcher', 'unrealengine', ...UE_DIRS],
    atLeastOne: true,
  },
  { test: (f) => f.name === 'xboxgames', client: 'xbox', except: ['gamingservices'] },
  {
    test: (f) => f.name === 'rockstar games',
    client: 'rockstar',
    except: ['launcher', 'social club', 'rockstar games launcher'],
    atLeastOne: true,
  },
  { test: (f) => f.name === 'riot games', client: 'riot', except: ['riot client', 'metadata'], atLeastOne: true },
  { test: (f) => f.name === 'library' && f.parent === 'amazon games', client: 'amazon' },
  { test: (f) => f.name === 'apps' && f.parent === 'itch', client: 'itch' },
];

async function applyRule(rule, match, listing, io) {
  let found;
  if (rule.result) found = await rule.result(match, listing, io);
  else found = { client: rule.client, games: gamesOf(match, listing.dirs, rule.except) };
  if (!found || (rule.atLeastOne && !found.games.length)) return null;
  return { rel: match.rel, handle: match.handle, kind: 'library', ...found };
}

const descends = (name) => {
  const lower = name.toLowerCase();
  if (SKIP_DIRS.has(lower) || lower.startsWith('$')) return false;
  return !lower.startsWith('.') || lower === '.battle.net';
};

/** Every recognised library and game folder under `root`, in the order the walk meets them. */
export async function detect(root, io) {
  /** @type {Detection[]} */
  const out = [];
  const queue = [{ handle: root, name: root.name, rel: '', depth: 0, parent: '' }];
  let visited = 0;
  while (queue.length) {
    const entry = queue.shift();
    if (io.stopped()) throw new Error('cancelled');
    visited++;
    if (visited % PROGRESS_EVERY === 0) {
      io.progress(visited, entry.rel || entry.name);
      await io.pause();
    }
    const listing = await io.readDir(entry.handle);
    const facts = {
      name: String(entry.name).toLowerCase(),
      parent: entry.parent.toLowerCase(),
      depth: entry.depth,
      files: new Set(listing.files.map((f) => f.name.toLowerCase())),
      dirs: new Set(listing.dirs.map((d) => d.name.toLowerCase())),
    };
    const rule = RULES.find((r) => r.test(facts));
    if (rule) {
      const match = { handle: entry.handle, rel: entry.rel, realName: entry.name };
      const found = await applyRule(rule, match, listing, io);
      if (found) out.push(found);
      continue;
    }
    if (entry.depth >= MAX_DEPTH) continue;
    for (const d of listing.dirs) {
      if (descends(d.name)) {
        queue.push({
          handle: d.handle,
          name: d.name,
          rel: joinPath(entry.rel, d.name),
          depth: entry.depth + 1,
          parent: entry.name,
        });
      }
    }
  }
  return out;
}
