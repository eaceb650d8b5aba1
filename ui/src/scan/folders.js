// Folder handles for the folder scan. A browser hands out directory handles; the desktop host
// works with paths, so there a handle is a small path-backed record with the same members the
// scan reads (`kind`, `name`, a permission request). Listing, reading and picking differ by mode;
// everything above this module treats both alike.
import { NATIVE, invoke, pickFolder } from '../shell/bridge.js';
import { joinPath } from '../library/paths.js';
import { toast } from '../shell/toast.js';

export const PICK_TITLE = 'Pick a drive or a game folder';
export const MSG_SYSTEM_FOLDER =
  'The browser refuses that folder (system folder). Pick a sub-folder or use the PowerShell script.';

const granted = async () => 'granted';

/** A host folder as a handle; the picked folder is named by its full path. */
export function nativeDir(path, name = path) {
  return { kind: 'directory', native: true, path, name, requestPermission: granted, queryPermission: granted };
}

const nativeFile = (path, name) => ({ kind: 'file', native: true, path, name });

/** What the handle store keeps: host records lose their functions, browser handles stay as they are. */
export const storableHandle = (h) => (h?.native ? { kind: h.kind, native: true, path: h.path, name: h.name } : h);

/** The live handle for a stored one. */
export const revivedHandle = (h) => (h?.native ? nativeDir(h.path, h.name) : h);

/** The text of a picker failure, or null when the user simply cancelled. */
export function pickErrorText(err) {
  if (err?.name === 'AbortError') return null;
  const message = err?.message ?? String(err);
  if (/system/i.test(message) || err?.name === 'SecurityError') return MSG_SYSTEM_FOLDER;
  return `Could not open folder: ${message}`;
}

/** Asks the user for a folder: a handle, or nothing when cancelled or refused. */
export async function pickDirectory() {
  if (NATIVE) {
    try {
      const path = await pickFolder(PICK_TITLE);
      return path ? nativeDir(String(path)) : undefined;
    } catch (err) {
      toast(`Could not open folder: ${err?.message ?? err}`);
      return undefined;
    }
  }
  try {
    return await globalThis.showDirectoryPicker({ mode: 'read' });
  } catch (err) {
    const text = pickErrorText(err);
    if (text) toast(text);
    return undefined;
  }
}

/** The system's reason in a failure; the host starts its texts with the path, which the page names itself. */
export function failureReason(err, path = '') {
  const text = String(err?.message ?? err ?? '').trim();
  const lead = `${path}: `;
  const reason = path && text.startsWith(lead) ? text.slice(lead.length) : text;
  return reason || 'unknown error';
}

/** Where a folder is, as the user can recognise it: the host's full path, or a browser folder's name. */
export const placeOf = (dir) => String(dir?.native ? dir.path : (dir?.name ?? ''));

/**
 * Subfolders and files of a folder, as lists of {name, handle}, and `error`, the reason, when
 * the folder could not be listed (both lists empty) or its listing broke off (a browser keeps
 * what it had). A folder that could not be read is no empty folder: the scan tells them apart.
 * @returns {Promise<{dirs: {name: string, handle: any}[], files: {name: string, handle: any}[], error?: string}>}
 */
export async function readDir(dir) {
  const dirs = [];
  const files = [];
  if (dir.native) {
    try {
      const listing = await invoke('list_dir', { path: dir.path });
      for (const name of listing?.dirs ?? []) dirs.push({ name, handle: nativeDir(joinPath(dir.path, name), name) });
      for (const name of listing?.files ?? []) files.push({ name, handle: nativeFile(joinPath(dir.path, name), name) });
    } catch (err) {
      return { dirs: [], files: [], error: failureReason(err, dir.path) };
    }
    return { dirs, files };
  }
  try {
    for await (const entry of dir.values()) {
      (entry.kind === 'directory' ? dirs : files).push({ name: entry.name, handle: entry });
    }
  } catch (err) {
    return { dirs, files, error: failureReason(err) };
  }
  return { dirs, files };
}

/** The text of a file in a folder, or undefined when it cannot be read. */
export async function readText(dir, name) {
  try {
    if (dir.native) return String(await invoke('read_text', { path: joinPath(dir.path, name) }));
    const file = await (await dir.getFileHandle(name)).getFile();
    return await file.text();
  } catch {
    return undefined;
  }
}

/** Whether a stored handle may be read again; asks the browser when it has to. */
export async function mayRead(handle) {
  try {
    if (handle.native) return true;
    const opts = { mode: 'read' };
    if ((await handle.queryPermission?.(opts)) === 'granted') return true;
    return (await handle.requestPermission(opts)) === 'granted';
  } catch {
    return false;
  }
}
