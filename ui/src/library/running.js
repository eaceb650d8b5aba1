// The game folders the desktop host last saw a program running from (by folderKey), for the
// "Running" mark; the full scan's schedule asks the host and keeps the answer here.
import { folderKey } from './paths.js';

let runningKeys = new Set();

/** Whether the host last saw a program of this game running. */
export const isRunning = (game) => typeof game?.path === 'string' && runningKeys.has(folderKey(game.path));

/** Keeps the folders of the games seen running; answers whether that changed what is marked. */
export function setRunning(paths) {
  const keys = new Set(paths.map((p) => folderKey(p)));
  const changed = keys.size !== runningKeys.size || [...keys].some((k) => !runningKeys.has(k));
  runningKeys = keys;
  return changed;
}
