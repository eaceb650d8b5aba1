// The Reclaim page's two folder actions, through the host: show a leftover in the file
// manager, and move one to the Recycle Bin after the user confirmed it by path, size, date and
// contents, and after the page made sure once more that it is still a leftover.
import { invoke } from '../shell/bridge.js';
import { commit, refresh } from '../library/changes.js';
import { confirmDlg } from '../shell/dialogs.js';
import { fmtBytes, fmtDate, fmtInt } from '../library/format.js';
import { allGames, state } from '../library/library.js';
import { dropLeftover, isFromLatestScan, leftoversOf } from '../library/leftovers.js';
import { folderKey, keysNest } from '../library/paths.js';
import { binOf, pageBin } from './reclaim-core.js';
import { toast } from '../shell/toast.js';

/** Folders whose move is under way: their button stays disabled until the host answers. */
export const recycling = new Set();

/** How many of the folder's own entries the confirmation names. */
export const NAMES_SHOWN = 5;

const errorText = (err) => (typeof err === 'string' ? err : String(err?.message ?? err));

export async function openFolder(leftover) {
  try {
    await invoke('open_folder', { path: leftover.path });
  } catch (err) {
    toast(errorText(err));
  }
}

// A folder inside another, in either direction; the same folder counts too.
const nests = keysNest;

/**
 * Why a confirmed move must not be sent after all, or null when it may: the leftover must
 * still be on the latest check's list as the user saw it, and no game of the library may live
 * in, around or inside it.
 * @param {import('../library/leftovers.js').Leftover} confirmed the record the user confirmed
 * @param {import('../library/library.js').LibraryState} lib the library as it is now
 * @param {{name: string, path: string}[]} games the library's games as they are now
 */
export function staleMoveReason(confirmed, lib, games) {
  const key = folderKey(confirmed.path);
  const stop = `${confirmed.path}: nothing was moved.`;
  const now = leftoversOf(lib).find((l) => folderKey(l.path) === key);
  if (!now) return `${stop} The latest check no longer lists it as left over.`;
  if (!isFromLatestScan(now)) {
    return `${stop} The latest check did not finish, so it is not known to be left over now. Check again, then move it.`;
  }
  const game = games.find((g) => g?.path && nests(key, folderKey(g.path)));
  if (game) return `${stop} ${game.name} is installed at ${game.path}.`;
  const count = (n) => (n == null ? 'an unknown number of files' : `${fmtInt(n)} file${n === 1 ? '' : 's'}`);
  const change =
    Number(now.bytes) !== Number(confirmed.bytes)
      ? `now ${fmtBytes(now.bytes)}, then ${fmtBytes(confirmed.bytes)}`
      : now.files !== confirmed.files
        ? `now ${count(now.files)}, then ${count(confirmed.files)}`
        : '';
  if (change) return `${stop} It changed since you confirmed: ${change}. Look at it again before you move it.`;
  return null;
}

/** The folder's own entries as the confirmation names them: folders first, then files. */
export function contentsLine(listing) {
  const byName = (a, b) => a.localeCompare(b, undefined, { sensitivity: 'base' });
  const names = [
    ...[...(listing?.dirs ?? [])].map(String).sort(byName),
    ...[...(listing?.files ?? [])].map(String).sort(byName),
  ];
  if (!names.length) return 'The folder is empty.';
  const shown = names.slice(0, NAMES_SHOWN).join(', ');
  const more = names.length - NAMES_SHOWN;
  return `It holds ${shown}${more > 0 ? ` and ${fmtInt(more)} more` : ''}.`;
}

/**
 * The newest file's date: the report's when it gave one, else the host measures the folder.
 * Unknown ("") when neither can tell.
 */
async function newestDate(leftover) {
  if (leftover.lastModified) return fmtDate(leftover.lastModified);
  try {
    const ms = Number((await invoke('measure_dir', { path: leftover.path }))?.lastModifiedMs);
    return Number.isFinite(ms) && ms > 0 ? fmtDate(new Date(ms).toISOString()) : '';
  } catch {
    return '';
  }
}

/** A prefix's folders that hold files, named so the user can look for saves first; else "". */
export function savesLine(leftover) {
  const saves = Array.isArray(leftover?.saves) ? leftover.saves.filter((x) => typeof x === 'string' && x) : [];
  if (leftover?.kind !== 'prefix' || !saves.length) return '';
  return `It may hold saves of a game without cloud saves: ${saves.join(', ')} ${saves.length === 1 ? 'holds' : 'hold'} files.`;
}

/** The confirmation's text: the path on its own line, then what is in it and what happens. */
export function confirmText(leftover, { date, contents }) {
  const files = leftover.files == null ? '' : ` in ${fmtInt(leftover.files)} file${leftover.files === 1 ? '' : 's'}`;
  const saves = savesLine(leftover);
  return [
    leftover.path,
    `${fmtBytes(leftover.bytes)}${files}, newest file changed ${date || 'on an unknown date'}.`,
    contents,
    ...(saves ? [saves] : []),
    `It will be moved to ${binOf(leftover.path).the}. Nothing is deleted: it can be put back from there.`,
  ].join('\n');
}

export async function moveToRecycleBin(leftover) {
  const key = folderKey(leftover.path);
  // One move per folder: a second activation while the question is open or the host works
  // (a key held down, a double click) is ignored rather than asked and sent again.
  if (recycling.has(key)) return;
  recycling.add(key);
  try {
    let listing;
    try {
      listing = await invoke('list_dir', { path: leftover.path });
    } catch (err) {
      toast(
        `${leftover.path} could not be read (${errorText(err)}): nothing was moved. Check again to see whether it is still there.`,
      );
      return;
    }
    const date = await newestDate(leftover);
    const bin = binOf(leftover.path);
    const ok = await confirmDlg(
      `Move this folder to ${bin.the}?`,
      confirmText(leftover, { date, contents: contentsLine(listing) }),
      bin.move,
    );
    if (!ok) return;
    // A check may have run while the question was open: what it found decides, not the answer.
    const why = staleMoveReason(leftover, state, allGames());
    if (why) {
      toast(why);
      return;
    }
    refresh();
    try {
      // The size the check measured: the host measures again and refuses a folder that changed.
      const answer = await invoke('recycle_path', {
        path: leftover.path,
        bytes: leftover.bytes,
        files: leftover.files,
      });
      // The folder is gone from its place: it leaves the list and every total at once.
      commit((lib) => dropLeftover(lib, leftover.path), { parts: ['leftovers'] });
      toast(`Moved to ${answer?.movedTo || bin.the}: ${leftover.path}`);
    } catch (err) {
      toast(errorText(err));
    }
  } finally {
    recycling.delete(key);
    refresh();
  }
}

/** One line per folder in the confirmation of a move of several: path, size and file count. */
export function manyConfirmText(leftovers, unreadable = []) {
  const files = (l) => (l.files == null ? '' : ` in ${fmtInt(l.files)} file${l.files === 1 ? '' : 's'}`);
  const total = leftovers.reduce((n, l) => n + (Number(l.bytes) || 0), 0);
  const saves = (l) => {
    const line = savesLine(l);
    return line ? ` ${line}` : '';
  };
  return [
    ...leftovers.map((l) => `${l.path}: ${fmtBytes(l.bytes)}${files(l)}${saves(l)}`),
    `Together ${fmtBytes(total)}.`,
    ...(unreadable.length ? [`Not offered, could not be read: ${unreadable.join(', ')}.`] : []),
    `They will be moved to ${pageBin(leftovers).the} one by one. Nothing is deleted: each can be put back from there.`,
  ].join('\n');
}

/**
 * Moves several leftovers after one confirmation. Each folder is still listed first (one that
 * cannot be is not offered), looked at again after the answer, and sent on its own
 * `recycle_path`; the answer tells which moved and which were refused, with why.
 * @returns {Promise<{moved: string[], refused: string[]} | null>} null when nothing was asked
 */
export async function moveManyToRecycleBin(leftovers) {
  const mine = leftovers.filter((l) => !recycling.has(folderKey(l.path)));
  for (const l of mine) recycling.add(folderKey(l.path));
  const refused = [];
  const moved = [];
  const bin = pageBin(mine);
  try {
    const offered = [];
    const unreadable = [];
    for (const l of mine) {
      try {
        await invoke('list_dir', { path: l.path });
        offered.push(l);
      } catch (err) {
        unreadable.push(l.path);
        refused.push(`${l.path} could not be read (${errorText(err)}): nothing was moved.`);
      }
    }
    if (!offered.length) {
      if (refused.length) toast(refused.join(' '));
      return refused.length ? { moved, refused } : null;
    }
    const ok = await confirmDlg(
      `Move ${offered.length} folder${offered.length === 1 ? '' : 's'} to ${bin.the}?`,
      manyConfirmText(offered, unreadable),
      bin.move,
    );
    if (!ok) return null;
    refresh();
    for (const l of offered) {
      // Each folder is judged by the library as it is when its turn comes.
      const why = staleMoveReason(l, state, allGames());
      if (why) {
        refused.push(why);
        continue;
      }
      try {
        await invoke('recycle_path', { path: l.path, bytes: l.bytes, files: l.files });
        commit((lib) => dropLeftover(lib, l.path), { parts: ['leftovers'] });
        moved.push(l.path);
      } catch (err) {
        refused.push(errorText(err));
      }
    }
    const n = moved.length + refused.length;
    toast(
      refused.length
        ? `Moved ${moved.length} of ${n} folders to ${bin.the}; ${refused.length} not moved (see Reclaim).`
        : `Moved ${moved.length} folder${moved.length === 1 ? '' : 's'} to ${bin.the}.`,
    );
    return { moved, refused };
  } finally {
    for (const l of mine) recycling.delete(folderKey(l.path));
    refresh();
  }
}
