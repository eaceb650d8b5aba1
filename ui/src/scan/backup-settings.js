// The backups line in Settings: how many copies of unreadable stored data are kept and the room
// they take, and the button that removes them. Only shown while there are any.
import { confirmDlg } from '../shell/dialogs.js';
import { toast } from '../shell/toast.js';
import { esc, fmtBytes, fmtInt } from '../library/format.js';
import { clearBackups, storedBackups } from '../library/storage.js';

const backupsText = (n) => `${fmtInt(n)} backup${n === 1 ? '' : 's'}`;

/** The section's body, or "" when there are no backups. */
export function backupsHtml() {
  const { count, bytes } = storedBackups();
  if (!count) return '';
  return (
    `<div class="status"><div class="stext"><b>${esc(`${backupsText(count)} · ${fmtBytes(bytes)}`)}</b>`
    + '<small>Copies of stored data that could not be read</small></div>'
    + '<button type="button" class="btn small" data-act="removeBackups">Remove backups</button></div>'
  );
}

/** Asks, then removes every backup and the game lists only they point at. */
export async function askRemoveBackups() {
  const { count, bytes } = storedBackups();
  if (!count) return;
  const ok = await confirmDlg(
    'Remove the backups?',
    `The ${backupsText(count)} of stored data that could not be read (${fmtBytes(bytes)}) are deleted for good. Your library stays as it is.`,
    'Remove',
  );
  if (!ok) return;
  const removed = clearBackups();
  toast(
    removed ? `Removed ${backupsText(removed)}.` : 'The backups could not be removed. Reload Stowly and try again.',
  );
}
