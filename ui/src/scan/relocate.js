// Moving a location to another folder, on purpose and undoably. In the desktop host a location's
// path changes only through "Relocate…" and the folder dialog: the folder must exist, and the
// user sees what moves before anything does. In a browser the path is typed, so the text is
// checked first. Either way a move that would count games twice is refused.
import { commit } from '../library/changes.js';
import { state } from '../library/library.js';
import { folderKey } from '../library/paths.js';
import { invoke, pickFolder } from '../shell/bridge.js';
import { confirmDlg } from '../shell/dialogs.js';
import { toast } from '../shell/toast.js';
import { MSG_PATH_UPDATED, movePaths, unreadText } from './folder-scan-core.js';
import { failureReason } from './folders.js';
import { MSG_PATH_SAME, pathShapeError, relocateConflict, relocateSummary } from './relocate-core.js';

export const RELOCATE_TITLE = 'Pick the folder this location has moved to';
export const MSG_UNDONE = 'Move undone.';

/**
 * The latest move of this run, for its "Undo": the location as it was, and where it went.
 * @type {{id: string, from: string, to: string, before: import('../library/library.js').Location} | null}
 */
let lastMove = null;

/** The path a location was moved away from, while its move can still be undone. */
export function undoableFrom(loc) {
  if (!lastMove || lastMove.id !== loc?.id || folderKey(loc.path) !== folderKey(lastMove.to)) return null;
  return lastMove.from;
}

/** @param {import('../library/library.js').Location} loc */
function applyMove(loc, next) {
  const before = structuredClone(loc);
  // Known before the change redraws the card, which offers the undo.
  lastMove = { id: loc.id, from: before.path, to: next, before };
  commit(
    (lib) => {
      const target = lib.locations.find((l) => l?.id === loc.id);
      if (!target) return;
      const was = target.path;
      movePaths(target, next);
      // Where the launcher said the games were: should a later check still find them there, the
      // move was a mistake and that check's copy takes this one's place, never both counted.
      const origin = target.movedFrom ?? was;
      if (folderKey(origin) === folderKey(target.path)) delete target.movedFrom;
      else target.movedFrom = origin;
      // A full-scan folder the user has moved is the user's own now: no later scan retires it,
      // and what the last check said about its old place no longer applies.
      delete target.fullScan;
      delete target.notChecked;
    },
    { parts: ['locations'] },
  );
  toast(MSG_PATH_UPDATED);
}

/** Puts the moved location back as it was before its latest move. */
export function undoMove(loc) {
  const from = undoableFrom(loc);
  if (!from || !lastMove) return;
  const { before } = lastMove;
  lastMove = null;
  commit(
    (lib) => {
      lib.locations = lib.locations.map((l) => (l?.id === loc.id ? before : l));
    },
    { parts: ['locations'] },
  );
  toast(MSG_UNDONE);
}

/** The checks both modes share; a text when the move must not happen. */
function refusal(loc, next) {
  if (folderKey(next) === folderKey(loc.path)) return MSG_PATH_SAME;
  return relocateConflict(state, loc, next);
}

/** "Relocate…" in the desktop host. */
export async function relocate(loc) {
  let next;
  try {
    next = await pickFolder(RELOCATE_TITLE);
  } catch (err) {
    toast(`Could not open folder: ${err?.message ?? err}`);
    return;
  }
  if (!next) return;
  next = String(next);
  const why = refusal(loc, next);
  if (why) {
    toast(why);
    return;
  }
  let dirs;
  try {
    const listing = await invoke('list_dir', { path: next });
    dirs = new Set((listing?.dirs ?? []).map((d) => String(d).toLowerCase()));
  } catch (err) {
    toast(unreadText(next, failureReason(err, next)));
    return;
  }
  const plan = relocateSummary(loc, next, (name) => dirs.has(name.toLowerCase()));
  const ok = await confirmDlg('Relocate this location?', `${plan.text} You can undo this on the card.`, 'Relocate');
  if (!ok) return;
  // The library may have changed while the question was open.
  const now = state.locations.find((l) => l?.id === loc.id);
  if (!now) return;
  const late = refusal(now, next);
  if (late) {
    toast(late);
    return;
  }
  applyMove(now, next);
}

/** A path typed on a browser card; a refused text goes back to the stored path. */
export function editPath(loc, input) {
  const next = String(input.value ?? '').trim();
  if (!next) {
    input.value = loc.path;
    return;
  }
  const why = pathShapeError(next) ?? refusal(loc, next);
  if (why) {
    input.value = loc.path;
    if (folderKey(next) !== folderKey(loc.path)) toast(why);
    return;
  }
  applyMove(loc, next);
}
