// Measuring one game folder for the folder scan: the host walks it in one call, a browser walks
// it file by file. Both add to the scan's running totals and report them at a paced rate.
import { invoke } from '../shell/bridge.js';
import { now } from '../shell/clock.js';
import { fmtBytes, fmtInt } from '../library/format.js';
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

async function measureBrowser(dir, label) {
  let bytes = 0;
  let files = 0;
  let newest = 0;
  const stack = [dir];
  while (stack.length) {
    const folder = stack.pop();
    stopCheck();
    let entries;
    try {
      entries = folder.values();
    } catch {
      continue;
    }
    try {
      for await (const entry of entries) {
        stopCheck();
        if (entry.kind === 'directory') {
          stack.push(entry);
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
      // A stop goes up; a folder that fails while being read keeps what it gave so far.
      if (err?.message === 'cancelled') throw err;
    }
  }
  return { bytes, files, lastModified: isoOrNull(newest) };
}

/** `bytes`, `files` and `lastModified` of everything under a folder; fails with "cancelled" on a stop. */
export async function measure(dir, label) {
  stopCheck();
  return dir.native ? measureNative(dir, label) : measureBrowser(dir, label);
}
