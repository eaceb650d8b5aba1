// Boot: decide the mode, wire every control once, restore the library and draw.
import { NATIVE, invoke } from './shell/bridge.js';
import { wireBrowserTools } from './page/browser-tools.js';
import { later } from './shell/clock.js';
import { SITE_URL } from './config.js';
import { $ } from './shell/dom.js';
import { wireFilterBar } from './panels/filter-bar.js';
import { wireFolderScan } from './scan/folder-scan.js';
import { startSchedule } from './scan/full-scan.js';
import { updateGameInfo, wireNetworkEvents } from './info/game-info.js';
import { wireTable } from './panels/games-table.js';
import { wireGameActions } from './actions/game-actions.js';
import { wireSlashKey } from './shell/keys.js';
import { wireLocations } from './panels/locations.js';
import { loadLauncherLogos } from './shell/logos.js';
import { wireMatrix } from './panels/matrix.js';
import { wireNotices } from './shell/notices.js';
import { wireTabs } from './page/pages.js';
import { openPicker, wirePicker } from './shelf/pick-dialog.js';
import { setFolderAccess } from './shell/progress.js';
import { redraw, render, renderRest } from './page/render.js';
import { wireReclaim } from './reclaim/reclaim.js';
import { wireScanPlan } from './scan/scan-plan.js';
import { wireSearch } from './panels/search.js';
import { wireSettings } from './scan/settings-dialog.js';
import { wireShelf } from './shelf/shelf-page.js';
import { load, onStorageNotice } from './library/storage.js';
import { wireScanPanel } from './scan/scan-panel.js';
import { state } from './library/library.js';
import { applyStoredTheme, wireTheme } from './shell/theme.js';
import { toast } from './shell/toast.js';
import { redrawTreemap } from './treemap/treemap.js';
import { wireTreemapTip } from './treemap/treemap-tip.js';
import { onChange, wireStorageSync } from './library/changes.js';
import { keepingFocus } from './shell/focus-keep.js';
import { addBundledFonts } from './shell/fonts.js';
import { wireFolds } from './panels/folds.js';
import { wireJumpLinks } from './page/jump-link.js';

const root = document.documentElement;

addBundledFonts();
applyStoredTheme();
// Deferred a turn, so the message of the action that triggered the save does not hide it.
onStorageNotice((text) => setTimeout(() => toast(text), 0));
wireNotices();
wireSlashKey();
wireTheme($('#themeBtn'), redrawTreemap);
wireTabs();
wireBrowserTools();
wireSearch();
wireFilterBar();
wireMatrix();
wireLocations();
wireFolderScan();
wireScanPlan();
wireTable();
wireFolds();
wireJumpLinks();
wireReclaim();
wireTreemapTip(redrawTreemap);
$('#siteBtn').addEventListener('click', (e) => {
  e.preventDefault();
  invoke('launch_game', { spec: { kind: 'uri', target: SITE_URL } }).catch(() => {});
});

if (NATIVE) {
  wireSettings();
  wireScanPanel();
  startSchedule();
  setTimeout(loadLauncherLogos, 0);
  wireGameActions();
  wireShelf(openPicker);
  wirePicker();
  wireNetworkEvents();
  root.classList.add('is-native');
  $('#scanBtn').classList.remove('primary');
}

const folderAccess = NATIVE || typeof globalThis.showDirectoryPicker === 'function';
setFolderAccess(folderAccess);
$('#apiNotice').hidden = folderAccess;

const unreadable = load();
if (unreadable) setTimeout(() => toast(unreadable), 0);
// Every change, from the user or from background work, redraws through here.
onChange((only) => keepingFocus(() => redraw(only)));
wireStorageSync();
// In the host the window waits for the first screen only; the rest of the page follows once it shows.
render({ firstScreen: NATIVE });

// The lookup waits for the first scan to start, and only runs over a library that has games.
const INFO_START_MS = 1500;
if (NATIVE && state.locations.length) later(updateGameInfo, INFO_START_MS);

// The host shows the window on app_ready; the panels further down are drawn after this pause, so
// the first screen is painted before their layout takes the page's thread.
const REST_AFTER_READY_MS = 50;

// The page's own marks of its start (read by bench/startup.mjs): the ready call, and the whole
// installed page laid out, which is once the panels below the first screen and the table's
// drawn rows are written and a layout of the document has run over them.
function markLaidOut() {
  void document.documentElement.scrollHeight;
  performance.mark('stowly:laid-out');
}

function ready() {
  performance.mark('stowly:app-ready');
  invoke('app_ready').catch(() => {});
  const splash = $('#splash');
  splash.classList.add('gone');
  setTimeout(() => splash.remove(), 300);
  setTimeout(() => {
    renderRest();
    markLaidOut();
  }, REST_AFTER_READY_MS);
}

// Should no frame ever come, the rest of the page is drawn all the same.
const REST_AT_LATEST_MS = 2000;

if (NATIVE) {
  // Two frames after the first render, so a visible window shows the page already drawn. A hidden
  // window runs no frames, and the host keeps the window hidden until the page says it is ready:
  // there the first screen is in place and laid out (the map measured its box), with its fonts,
  // so the window may show now; waiting would only add the page's other start-up work.
  if (document.visibilityState === 'hidden') ready();
  else requestAnimationFrame(() => requestAnimationFrame(ready));
  setTimeout(renderRest, REST_AT_LATEST_MS);
}

// Names on the map are measured with the fonts of the moment; each batch of fonts that finishes
// loading redraws it. The ready promise can settle before the page asks for any font, so it
// redraws too, unless no font was loading when the map was first drawn: the bundled faces are
// loaded as they are added, and a second drawing would only delay the first frames.
document.fonts?.addEventListener?.('loadingdone', redrawTreemap);
if (document.fonts && document.fonts.status !== 'loaded') document.fonts.ready.then(redrawTreemap);
