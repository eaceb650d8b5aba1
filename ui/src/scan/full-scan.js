// The desktop host's full scan of the PC: run on a schedule and on demand, streamed into the
// progress block when it is the first thing the user sees, quiet otherwise.
import { NATIVE, invoke, listen } from '../shell/bridge.js';
import { every, later, now } from '../shell/clock.js';
import { $ } from '../shell/dom.js';
import { updateGameInfo } from '../info/game-info.js';
import { onFirstUse } from '../library/format.js';
import { importJson } from '../library/import-export.js';
import { markLatestScan } from '../library/leftovers.js';
import { allGames, runQueuedScan, scan, state } from '../library/library.js';
import { gameKey } from '../library/paths.js';
import { logLine, progress, setCurrent, stage } from '../shell/progress.js';
import { toast } from '../shell/toast.js';
import { unreadableText } from '../library/unseen.js';

export const AUTO_SCAN_MS = 15 * 60 * 1000;
export const FIRST_SCAN_MS = 600;
export const CHECK_MS = 60 * 1000;
export const FULL_SCAN_STAGE = 'Asking each launcher where its games are (registry and config files, read-only)…';

/**
 * Memory only; both times start at 0 in every run. `lastError` holds why the latest check
 * failed ("" after a check that worked), so the page can say so instead of waiting forever;
 * `unreadable` what the latest check that worked could not read (Settings lists it).
 * @type {{lastAutoScan: number, lastScanAt: number, lastError: string,
 *   unreadable: import('../library/unseen.js').UnreadableSeen[]}}
 */
export const sched = { lastAutoScan: 0, lastScanAt: 0, lastError: '', unreadable: [] };

const changeListeners = [];
/** Called whenever a full scan starts or ends (the Settings dialog redraws then). */
export function onScanChange(fn) {
  changeListeners.push(fn);
}
const changed = () => changeListeners.forEach((fn) => fn());

const hoursMinutes = onFirstUse(() => new Intl.DateTimeFormat(undefined, { hour: '2-digit', minute: '2-digit' }));
export const fmtTime = (ms) => hoursMinutes().format(new Date(ms));

export function scanStatText() {
  if (scan.running || !sched.lastScanAt) return '';
  // Said here, once per check, rather than in a toast that would come back every 15 minutes.
  const missed = unreadableText(sched.unreadable);
  return `Checked at ${fmtTime(sched.lastScanAt)} · ${missed || 'checks again every 15 min'}`;
}

export function renderScanStat() {
  $('#scanStat').textContent = scanStatText();
}

/** The toast for games that a quiet scan found, or null. */
export function newGamesText(before, after) {
  const fresh = after.filter((g) => !before.has(gameKey(g)));
  const names = [...new Map(fresh.map((g) => [gameKey(g), g.name])).values()];
  if (!names.length) return null;
  return names.length === 1 ? `New: ${names[0]}` : `${names.length} new games found.`;
}

/**
 * The host's answer when Windows kept its scanner from running (an execution policy or a locked
 * language mode set by the PC's organisation): shown as it is, as no retry of the check helps.
 */
export const POLICY_BLOCKED =
  "Windows did not allow Stowly's scanner to run (a policy set by your organisation). Ask your administrator, or scan folders by hand.";

/** How a failed check reads in the scan panel. */
export const failText = (error) =>
  error === POLICY_BLOCKED ? error : `The check for installed games failed: ${error}`;

/** The host rejects with a plain text; anything else that fails carries a message. */
export const errorText = (err) => (typeof err === 'string' ? err : String(err?.message ?? err));

function onLine(payload) {
  const line = String(payload ?? '').trim();
  if (!line || !scan.visible) return;
  setCurrent(line);
  logLine(line);
}

/** One full scan through the host; ignored while any scan runs. */
export async function scanPc({ quiet = false } = {}) {
  if (scan.running) return;
  Object.assign(scan, { running: true, cancelled: false, files: 0, bytes: 0, full: true });
  scan.visible = !quiet || state.locations.length === 0;
  const shown = scan.visible;
  let unlisten = null;
  try {
    if (shown) {
      progress(true);
      // The host cannot stop its scanner, so there is nothing for "Stop scan" to do.
      $('#cancelBtn').hidden = true;
      stage(FULL_SCAN_STAGE, true);
      setCurrent('');
    }
    $('#settingsBtn').classList.add('busy');
    renderScanStat();
    changed();
    unlisten = await listen('scan-line', onLine);
    const text = await invoke('scan_pc');
    if (typeof text !== 'string') throw new Error('the host answered no report');
    const before = allGames();
    const keys = new Set(before.map(gameKey));
    const result = importJson(text, { silent: true, fullScan: true });
    // A report the page cannot read is a failed check, not a finished one.
    if ('error' in result) throw new Error(result.error);
    sched.lastScanAt = now();
    sched.lastError = '';
    sched.unreadable = result.unreadable ?? [];
    if (quiet && before.length) {
      const msg = newGamesText(keys, allGames());
      if (msg) toast(msg);
    }
    updateGameInfo();
  } catch (err) {
    console.error('Full scan failed:', err);
    sched.lastError = errorText(err) || 'unknown error';
    // What the last good check found may have changed since, unseen: nothing is moved on it.
    markLatestScan(null);
  } finally {
    try {
      if (typeof unlisten === 'function') unlisten();
    } catch (err) {
      console.error('Stopping the scan listener failed:', err);
    }
    Object.assign(scan, { running: false, visible: false, full: false });
    if (shown) progress(false);
    $('#settingsBtn').classList.remove('busy');
    renderScanStat();
    // The scan panel and Settings follow through `changed`; an import has already redrawn what
    // it changed, and a redraw now would only disturb what the user is doing.
    changed();
    runQueuedScan();
  }
}

const due = () => now() - sched.lastAutoScan >= AUTO_SCAN_MS;

/** The scheduled scan: skipped (and tried again at the next check) while any scan runs. */
export async function autoScan() {
  if (!NATIVE || scan.running) return;
  sched.lastAutoScan = now();
  await scanPc({ quiet: true });
}

/** "Check now". */
export function checkNow() {
  sched.lastAutoScan = now();
  return scanPc({ quiet: true });
}

export function startSchedule() {
  // The host reveals its window only after boot, and that first showing is no return to the
  // window: until the first scan's turn has come, it must not start one ahead of time.
  let started = false;
  later(() => {
    started = true;
    autoScan();
  }, FIRST_SCAN_MS);
  every(() => {
    if (due()) autoScan();
  }, CHECK_MS);
  document.addEventListener('visibilitychange', () => {
    if (started && document.visibilityState === 'visible' && due()) autoScan();
  });
}
