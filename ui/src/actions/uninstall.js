// Uninstalling hands the removal to whoever owns the game; Stowly never deletes files itself.
import { invoke } from '../shell/bridge.js';
import { clientName } from '../library/clients.js';
import { confirmDlg } from '../shell/dialogs.js';
import { fmtBytes } from '../library/format.js';
import { openUri } from './launch.js';
import { toast } from '../shell/toast.js';
import { isPosix } from '../library/paths.js';

const EXPLAIN = {
  uri: (game) => `${clientName(game.client)} will take over and ask you to confirm.`,
  appx: () => 'The package is removed right away by Windows. This cannot be undone from here.',
  flatpak: (game) =>
    `Flatpak removes the app ${String(game.uninstall?.target ?? '')} right away. This cannot be undone from here.`,
};
const EXPLAIN_CMD = () => "The game's own uninstaller starts; it may ask for administrator rights.";

const sizeSentence = (game) => ((game.bytes || 0) > 0 ? ` It uses ${fmtBytes(game.bytes)}.` : '');

export async function uninstallGame(game) {
  const u = game.uninstall;
  const size = sizeSentence(game);
  if (!u?.kind && isPosix(game.path)) {
    // A Linux machine has no one place that lists installed programs to send the user to.
    await confirmDlg(
      `Uninstall ${game.name}?`,
      `No uninstall command is known for this game.${size} Remove it with the launcher or package manager that installed it.`,
      'OK',
    );
    return;
  }
  if (!u?.kind) {
    const ok = await confirmDlg(
      `Uninstall ${game.name}?`,
      `No uninstall command is registered for this game.${size} Windows "Apps & features" can be opened to look for it there.`,
      'Open Apps & features',
    );
    if (ok) await openUri('ms-settings:appsfeatures');
    return;
  }
  if (u.kind === 'hint') {
    await confirmDlg(`Uninstall ${game.name}`, String(u.target ?? ''), 'OK');
    return;
  }
  const explain = (Object.prototype.hasOwnProperty.call(EXPLAIN, u.kind) ? EXPLAIN[u.kind] : EXPLAIN_CMD)(game);
  const ok = await confirmDlg(
    `Uninstall ${game.name}?`,
    `${explain}${size} Files on disk are removed by the uninstaller, not by Stowly.`,
    'Uninstall',
  );
  if (!ok) return;
  try {
    const result = await invoke('uninstall_game', { spec: { kind: u.kind, target: u.target, args: null, cwd: null } });
    // Only the full scan looks again by itself; a game added from a folder stays until that
    // folder is scanned again.
    toast(
      game.source === 'browser'
        ? `${result}. Scan its folder again once the uninstaller is done to update the list.`
        : `${result}. The list refreshes on the next check.`,
    );
  } catch (err) {
    console.error(`Uninstalling ${game.name} failed:`, err);
    toast(`Uninstall failed: ${err?.message ?? err}`);
  }
}
