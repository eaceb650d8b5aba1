// Measuring one game folder for the folder scan: the host walks it in one call, a browser walks
// it file by file. Both add to the scan's running totals and report them at a paced rate.
import { invoke } from '../shell/bridge.js';
import { now } from '../shell/clock.js';
import { fmtBytes, fmtInt } from '../library/format.js';
import { joinPath } from '../library/paths.js';
import { scan } from '../library/library.js';
import { setCurrent } from '../shell/progress.js';

export const TICK_MS = 120;
export const TICK_FILES = 64;

/** A zero-delay timer: lets clicks (such as "Stop scan") and painting in between. */
export const pause = () => new Promise((resolve) => globalThis.setTimeout(resolve, 0));

function stopCheck() {
  if (scan.cancelled) throw new Error('cancelled');
}

/** Shows the scan's totals at most once per TICK_MS, yielding when it does. */
export async function tick(label) {
  const t = now();
  if (t - scan.lastUi <= TICK_MS) return;
  setCurrent(`${fmtInt(scan.files)} files · ${fmtBytes(scan.bytes)}${label ? ` · ${label}` : ''}`);
  scan.lastUi = t;
  await pause();
}

const isoOrNull = (ms) => (ms ? new Date(ms).toISOString() : null);

async function measureNative(dir, label) {
  const m = await invoke('measure_dir', { path: dir.path });
  const bytes = Number(m?.bytes) || 0;
  const files = Number(m?.files) || 0;
  scan.files += files;
  scan.bytes += bytes;
  await tick(label);
  return { bytes, files, lastModified: isoOrNull(Number(m?.lastModifiedMs) || 0) };
}

/**
 * @typedef {{path: string, reason: string}} Unlisted a folder the walk could not list (completely)
 * @typedef {{bytes: number, files: number, lastModified: string|null, unreadable?: boolean}} Measured
 */

async function measureBrowser(dir, label, path, failed) {
  let bytes = 0;
  let files = 0;
  let newest = 0;
  // Whether the game's own folder could be listed at all: a result without it is no measurement.
  let opened = true;
  const stack = [{ folder: dir, at: path }];
  while (stack.length) {
    const { folder, at } = stack.pop();
    stopCheck();
    try {
      for await (const entry of folder.values()) {
        stopCheck();
        if (entry.kind === 'directory') {
          stack.push({ folder: entry, at: joinPath(at, entry.name) });
          continue;
        }
        let file;
        try {
          file = await entry.getFile();
        } catch {
          continue;
        }
        bytes += file.size;
        scan.bytes += file.size;
        files++;
        scan.files++;
        if (file.lastModified > newest) newest = file.lastModified;
        if (files % TICK_FILES === 0) await tick(label);
      }
    } catch (err) {
      // A stop goes up; a folder that fails while being read keeps what it gave so far, and
      // the scan names it.
      if (err?.message === 'cancelled') throw err;
      failed.push({ path: at, reason: String(err?.message ?? err) || 'unknown error' });
      if (folder === dir && files === 0) opened = false;
    }
  }
  const out = { bytes, files, lastModified: isoOrNull(newest) };
  return opened ? out : { ...out, unreadable: true };
}

/**
 * `bytes`, `files` and `lastModified` of everything under a folder; fails with "cancelled" on a
 * stop. In a browser, folders that could not be listed go to `failed` under their full path (the
 * game's `path` and below), and `unreadable` marks a game folder that gave nothing at all. The
 * host leaves unreadable folders out of its totals by itself.
 * @param {any} dir
 * @param {string} label
 * @param {{path?: string, failed?: Unlisted[]}} [where]
 * @returns {Promise<Measured>}
 */
export async function measure(dir, label, where = {}) {
  const { path = dir?.name ?? '', failed = [] } = where;
  stopCheck();
  return dir.native ? measureNative(dir, label) : measureBrowser(dir, label, path, failed);
}
