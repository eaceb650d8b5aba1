// Registers what the per-game buttons of the table, the treemap card and the shelf do.
import { gameActions } from './actions.js';
import { showInfo, wireInfoDialog } from './detail-dialog.js';
import { updateGameInfo } from '../info/game-info.js';
import { launchGame } from './launch.js';
import { shelfHooks } from '../library/shelf.js';
import { uninstallGame } from './uninstall.js';

export function wireGameActions() {
  gameActions.play = launchGame;
  gameActions.info = showInfo;
  gameActions.uninstall = uninstallGame;
  // A game joining the shelf is looked up before the rest; a run under way restarts for it.
  shelfHooks.added = () => updateGameInfo();
  wireInfoDialog();
}
