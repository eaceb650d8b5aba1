// Which games of the library are running now, as the desktop host sees them (a process whose
// program lies inside the game's folder): an automatic check waits while one runs, so that it
// never competes with play, and the table and the detail dialog mark them.
import { invoke } from '../shell/bridge.js';
import { folderKey } from '../library/paths.js';
import { setRunning } from '../library/running.js';

/** The games whose folders the host named, in library order, each folder once. */
export function gamesIn(games, folders) {
  const named = new Set((Array.isArray(folders) ? folders : []).filter((f) => typeof f === 'string').map(folderKey));
  const seen = new Set();
  return games.filter((g) => {
    const key = typeof g?.path === 'string' && g.path ? folderKey(g.path) : '';
    if (!key || !named.has(key) || seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

/**
 * Asks the host which of these games run now and keeps the answer for the marks. A host that
 * cannot say counts as none running: a check is never held up for good by a failed question.
 * @param {{path?: string, name?: string}[]} games
 * @returns {Promise<{running: {path?: string, name?: string}[], changed: boolean}>}
 */
export async function checkRunning(games, ask = invoke) {
  const folders = [...new Set(games.map((g) => g?.path).filter((p) => typeof p === 'string' && p !== ''))];
  let answer = [];
  if (folders.length) {
    try {
      answer = await ask('running_games', { folders });
    } catch (err) {
      console.error('Could not ask which games are running:', err);
    }
  }
  const running = gamesIn(games, answer);
  const changed = setRunning(running.map((g) => String(g.path)));
  return { running, changed };
}
