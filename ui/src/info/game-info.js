// The background lookup of game information: one game at a time, paced, pausing when the
// store asks to slow down and stopping when the network is gone. Its only visible trace is the
// status line in the filter bar.
import { NATIVE } from '../shell/bridge.js';
import { commit } from '../library/changes.js';
import { now, sleep } from '../shell/clock.js';
import { $ } from '../shell/dom.js';
import { fmtInt } from '../library/format.js';
import { isRateLimit } from './get-json.js';
import { allGames, metaOf, state } from '../library/library.js';
import { steamDetails, steamSearch } from './lookup-steam.js';
import { wikidataLookup } from './lookup-wikidata.js';
import { nameVariants } from './names.js';
import { gameKey } from '../library/paths.js';

export const SEARCH_WAIT_MS = 400;
export const GAME_WAIT_MS = 1500;
export const SHORT_PAUSE_MS = 120000;
export const LONG_PAUSE_MS = 300000;
/** Pauses in a row after which the run gives up until the next trigger. */
export const MAX_PAUSES = 7;
/** Failed lookups in a row taken as a lost connection. */
export const MAX_FAILS = 3;
const RENDER_EVERY = 5;

/** The run's status; memory only. */
export const info = { running: false, done: 0, total: 0, fails: 0, paused: 0, offline: false, rerun: false };

/**
 * Games whose latest lookup failed (a service could not be asked), by game key; memory only, as
 * such a game is simply asked again by the next run. The detail dialog offers "Try again" for them.
 */
const failed = new Set();
/** Games being looked up again from the detail dialog. */
const retrying = new Set();

/** True when the game's last lookup could not reach the services. */
export const lookupFailed = (game) => failed.has(gameKey(game)) || state.meta[gameKey(game)]?.source === 'error';
export const lookingUpAgain = (game) => retrying.has(gameKey(game));

/**
 * Looks one game up at once, outside the paced run; stores what it found, or marks it failed
 * again. Resolves when done.
 */
export async function lookUpAgain(game) {
  const key = gameKey(game);
  if (retrying.has(key)) return;
  retrying.add(key);
  failed.delete(key);
  let rec;
  try {
    rec = await lookupGame(game);
  } catch (err) {
    console.warn('Game info lookup failed:', err);
    rec = null;
  } finally {
    retrying.delete(key);
  }
  if (!rec || rec.source === 'error') failed.add(key);
  commit(
    (lib) => {
      if (rec && rec.source !== 'error') lib.meta[key] = rec;
    },
    { parts: ['meta'] },
  );
}

/** The network the run depends on, and its status line; tests replace members. */
export const infoDeps = {
  fetcher: undefined,
  online: () => globalThis.navigator?.onLine !== false,
  status: () => renderInfoStatus(),
};

/** Looks one game up: the store first, then Wikidata. Rejects only with the rate-limit error. */
export async function lookupGame(game) {
  const f = infoDeps.fetcher;
  const variants = nameVariants(game.name);
  let netErrors = 0;
  const phase = async (run) => {
    try {
      return await run();
    } catch (err) {
      if (isRateLimit(err)) throw err;
      console.warn('Game info lookup failed:', err);
      netErrors++;
      return undefined;
    }
  };
  const found =
    (await phase(async () => {
      if (game.client === 'steam' && game.appId) {
        const rec = await steamDetails(game.appId, f);
        if (rec) return rec;
      }
      for (const name of variants) {
        const id = await steamSearch(name, f).finally(() => sleep(SEARCH_WAIT_MS));
        if (id) {
          const rec = await steamDetails(id, f);
          if (rec) return rec;
        }
      }
      return undefined;
    }))
    ?? (await phase(async () => {
      for (const name of variants) {
        const rec = await wikidataLookup(name, f);
        if (rec) return rec;
      }
      return undefined;
    }));
  if (found) return found;
  // "Nothing found" is for good, so only a lookup that both services answered may say it; a
  // service that could not be asked leaves the game to the next run. Only both failing counts
  // toward taking the connection for lost.
  const source = netErrors === 0 ? 'none' : 'error';
  const rec = { source, name: game.name ?? null, genres: [], fetchedAt: new Date(now()).toISOString() };
  if (netErrors === 1) Object.defineProperty(rec, 'partial', { value: true });
  return rec;
}

/** Games without information: the shelf's first, then the largest; ties keep library order. */
export function lookupQueue() {
  const shelf = new Set(state.shelf);
  return allGames()
    .filter((g) => !metaOf(g))
    .map((g, i) => ({ g, i, s: shelf.has(gameKey(g)) ? 0 : 1 }))
    .sort((a, b) => a.s - b.s || (b.g.bytes || 0) - (a.g.bytes || 0) || a.i - b.i)
    .map((x) => x.g);
}

async function runQueue(queue) {
  Object.assign(info, { running: true, done: 0, total: queue.length, fails: 0 });
  infoDeps.status();
  const finish = () => {
    info.done++;
  };
  for (const game of queue) {
    if (!infoDeps.online()) {
      info.offline = true;
      return;
    }
    if (info.rerun) return;
    const key = gameKey(game);
    if (metaOf(game)) {
      finish();
      continue;
    }
    let rec;
    try {
      rec = await lookupGame(game);
    } catch (err) {
      if (!isRateLimit(err)) {
        console.warn('Game info lookup failed:', err);
        failed.add(key);
        if (++info.fails >= MAX_FAILS) {
          info.offline = true;
          return;
        }
        finish();
        continue;
      }
      info.paused++;
      infoDeps.status();
      await sleep(info.paused < 3 ? SHORT_PAUSE_MS : LONG_PAUSE_MS);
      if (info.paused >= MAX_PAUSES) {
        info.paused = 0;
        return;
      }
      try {
        rec = await lookupGame(game);
      } catch {
        failed.add(key);
        finish();
        continue;
      }
    }
    info.paused = 0;
    if (rec.source === 'error') failed.add(key);
    else failed.delete(key);
    if (rec.source === 'error' && rec.partial) {
      // One service answered: the connection is there, the game waits for the next run.
    } else if (rec.source === 'error') {
      info.fails++;
      if (info.fails >= MAX_FAILS) {
        info.offline = true;
        return;
      }
    } else {
      info.fails = 0;
    }
    finish();
    const full = info.done % RENDER_EVERY === 0 || info.done === info.total;
    commit(
      (lib) => {
        if (rec.source !== 'error') lib.meta[key] = rec;
      },
      { redraw: full, parts: ['meta'] },
    );
    if (!full) infoDeps.status();
    await sleep(GAME_WAIT_MS);
  }
}

/** Runs the lookup over every game without information; returns when the run ends. */
export async function updateGameInfo() {
  if (info.running) {
    info.rerun = true;
    return;
  }
  if (!infoDeps.online()) {
    info.offline = true;
    infoDeps.status();
    return;
  }
  info.offline = false;
  const queue = lookupQueue();
  if (!queue.length) return;
  try {
    await runQueue(queue);
  } catch (err) {
    console.error('Game info run stopped:', err);
  } finally {
    info.running = false;
    commit(() => {}, { parts: ['meta'] });
  }
  if (info.rerun) {
    info.rerun = false;
    await updateGameInfo();
  }
}

/** The text of the status line in the filter bar. */
export function infoStatusText(games = allGames()) {
  if (info.running && info.paused) {
    return `Game info: ${fmtInt(info.done)} of ${fmtInt(info.total)} looked up, pausing a moment for the store's rate limit`;
  }
  if (info.running) return `Game info: ${fmtInt(info.done)} of ${fmtInt(info.total)} looked up`;
  if (info.offline) return 'Offline. Game info will appear when the connection is back';
  const found = games.filter((g) => {
    const meta = metaOf(g);
    return meta && meta.source !== 'none';
  }).length;
  return found ? `Game info available for ${fmtInt(found)} of ${fmtInt(games.length)} games` : '';
}

/** @param {import('../library/library.js').GameView[]} [games] every game, when the caller has them at hand */
export function renderInfoStatus(games) {
  const el = $('#infoNote');
  if (el) el.textContent = NATIVE ? infoStatusText(games) : '';
}

/** Network events: a run when the connection returns, the offline note when it goes. */
export function wireNetworkEvents(target = globalThis) {
  target.addEventListener('online', () => {
    info.offline = false;
    updateGameInfo();
  });
  target.addEventListener('offline', () => {
    info.offline = true;
    infoDeps.status();
  });
}
