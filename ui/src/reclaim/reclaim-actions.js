// The Reclaim page's two folder actions, through the host: show a leftover in the file
// manager, and move one to the Recycle Bin after the user confirmed it by path and size.
import { invoke } from '../shell/bridge.js';
import { commit, refresh } from '../library/changes.js';
import { confirmDlg } from '../shell/dialogs.js';
import { fmtBytes } from '../library/format.js';
import { dropLeftover } from '../library/leftovers.js';
import { folderKey } from '../library/paths.js';
import { toast } from '../shell/toast.js';

/** Folders whose move is under way: their button stays disabled until the host answers. */
export const recycling = new Set();

const errorText = (err) => (typeof err === 'string' ? err : String(err?.message ?? err));

export async function openFolder(leftover) {
  try {
    await invoke('open_folder', { path: leftover.path });
  } catch (err) {
    toast(errorText(err));
  }
}

export async function moveToRecycleBin(leftover) {
  const key = folderKey(leftover.path);
  // One move per folder: a second activation while the question is open or the host works
  // (a key held down, a double click) is ignored rather than asked and sent again.
  if (recycling.has(key)) return;
  recycling.add(key);
  const ok = await confirmDlg(
    'Move this folder to the Recycle Bin?',
    `${leftover.path}\n${fmtBytes(leftover.bytes)} will be moved to the Recycle Bin. Nothing is deleted: it can be put back from there.`,
    'Move to Recycle Bin',
  );
  if (!ok) {
    recycling.delete(key);
    return;
  }
  refresh();
  try {
    // The host measures the folder again and moves it only if it still has the size shown.
    const answer = await invoke('recycle_path', { path: leftover.path, bytes: leftover.bytes, files: leftover.files });
    // The folder is gone from its place: it leaves the list and every total at once.
    commit((lib) => dropLeftover(lib, leftover.path), { parts: ['leftovers'] });
    toast(`Moved to ${answer?.movedTo || 'the Recycle Bin'}: ${leftover.path}`);
  } catch (err) {
    toast(errorText(err));
  } finally {
    recycling.delete(key);
    refresh();
  }
}
