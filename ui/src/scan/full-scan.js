// The desktop host's full scan of the PC: run on a schedule and on demand, streamed into the
// progress block when it is the first thing the user sees, quiet otherwise.
import { NATIVE, invoke, listen } from '../shell/bridge.js';
import { every, later, now } from '../shell/clock.js';
import { $ } from '../shell/dom.js';
import { updateGameInfo } from '../info/game-info.js';
import { onFirstUse } from '../library/format.js';
import { importJson } from './import-export.js';
import { markLatestScan } from '../library/leftovers.js';
import { allGames, countedGames, provisional, runQueuedScan, scan, state } from '../library/library.js';
import { refresh } from '../library/changes.js';
import { showHint } from '../shell/notices.js';
import { logText } from './folder-scan-core.js';
import { firstScanSummary, newScanView, readingText, takeLine } from './scan-lines.js';
import { gameKey } from '../library/paths.js';
import { logLine, progress, setCurrent, stage } from '../shell/progress.js';
import { toast } from '../shell/toast.js';
import { unreadableText } from '../library/unseen.js';
import { autoCheckOf, leaveOutOfReport } from './auto-check.js';
import { checkRunning } from './running-games.js';

/** The interval a library without its own choice checks at (Settings may change it). */
export const AUTO_SCAN_MS = 15 * 60 * 1000;
export const FIRST_SCAN_MS = 600;
export const CHECK_MS = 60 * 1000;
export const FULL_SCAN_STAGE = 'Asking each launcher where its games are (registry and config files, read-only)…';

/** The host's answer to a scan that "Stop scan" ended; anything else is a failure. */
export const SCAN_STOPPED = 'the scan was stopped';

/**
 * Memory only; the times start at 0 in every run. `lastError` holds why the latest check
 * failed ("" after a check that worked), so the page can say so instead of waiting forever;
 * `stoppedAt` when the user stopped the latest check (0 when it ran to its end);
 * `unreadable` what the latest check that worked could not read (Settings lists it);
 * `waitingFor` the game whose running holds back a due automatic check ("" when none does).
 * @type {{lastAutoScan: number, lastScanAt: number, lastError: string, stoppedAt: number,
 *   unreadable: import('../library/unseen.js').UnreadableSeen[], waitingFor: string}}
 */
export const sched = { lastAutoScan: 0, lastScanAt: 0, lastError: '', stoppedAt: 0, unreadable: [], waitingFor: '' };

const hoursMinutes = onFirstUse(() => new Intl.DateTimeFormat(undefined, { hour: '2-digit', minute: '2-digit' }));
export const fmtTime = (ms) => hoursMinutes().format(new Date(ms));

/** "Waiting: Hades is running", while a running game holds back an automatic check. */
export const waitingText = (name) => `Waiting: ${name} is running`;

export function scanStatText() {
  if (scan.running) return '';
  if (sched.waitingFor) return waitingText(sched.waitingFor);
  if (sched.stoppedAt) return `Check stopped at ${fmtTime(sched.stoppedAt)}`;
  if (!sched.lastScanAt) return '';
  // Said here, once per check, rather than in a toast that would come back every 15 minutes.
  const missed = unreadableText(sched.unreadable);
  return `Checked at ${fmtTime(sched.lastScanAt)} · ${missed || autoCheckOf().says}`;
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

/** What the running (or latest) full scan has shown: the launcher it reads, what it found. */
let view = newScanView();

/**
 * The running full scan's current item for Settings, from the lines meant for the app: the
 * launcher being read or the latest game, never the script's closing lines for a person.
 */
export const fullScanCurrent = () => view.current;

/** The first scan's games so far, as provisional locations by launcher (library.js). */
function showFound() {
  const byClient = new Map();
  for (const g of view.games) {
    let loc = byClient.get(g.client);
    if (!loc) {
      loc = { id: `found-${g.client}`, client: g.client, path: '', source: 'import', scannedAt: '', games: [] };
      byClient.set(g.client, loc);
    }
    loc.games.push({
      name: g.name,
      path: '',
      bytes: g.bytes,
      files: null,
      lastModified: null,
      from: g.from,
      provisional: true,
    });
  }
  provisional.locations = [...byClient.values()];
  refresh();
}

function onLine(payload) {
  const what = takeLine(view, payload);
  // Once stopping, the stage keeps saying so while the scanner's last lines come in.
  if (!what || !scan.visible || scan.cancelled) return;
  setCurrent(view.current);
  if (what === 'other') logLine(view.current);
  if (what === 'section' || what === 'game' || what === 'leftover') stage(readingText(view), true);
  if (what === 'game') {
    const g = view.games[view.games.length - 1];
    logLine(logText(g.bytes, g.name));
    // Only a scan on an empty library shows what it finds: there is nothing it could mislead.
    if (firstScan) showFound();
  }
}

let firstScan = false;

function dropFound() {
  if (!provisional.locations.length) return false;
  provisional.locations = [];
  return true;
}

/**
 * One full scan through the host; ignored while any scan runs. An automatic one asks the host
 * to run it at background priority, out of the way of whatever the user is doing.
 */
export async function scanPc({ quiet = false, automatic = false } = {}) {
  if (scan.running) return;
  Object.assign(scan, { running: true, cancelled: false, files: 0, bytes: 0, full: true });
  scan.visible = !quiet || state.locations.length === 0;
  const shown = scan.visible;
  firstScan = shown && state.locations.length === 0;
  view = newScanView();
  let unlisten = null;
  try {
    if (shown) {
      progress(true);
      stage(FULL_SCAN_STAGE, true);
      setCurrent('');
    }
    $('#settingsBtn').classList.add('busy');
    renderScanStat();
    refresh('scan');
    unlisten = await listen('scan-line', onLine);
    const answer = await (automatic ? invoke('scan_pc', { automatic: true }) : invoke('scan_pc'));
    if (typeof answer !== 'string') throw new Error('the host answered no report');
    const text = leaveOutOfReport(answer, autoCheckOf().leaveOut);
    // The report replaces what the lines announced, in the same redraw.
    dropFound();
    const before = allGames();
    const keys = new Set(before.map(gameKey));
    const result = importJson(text, { silent: true, fullScan: true });
    // A report the page cannot read is a failed check, not a finished one.
    if ('error' in result) throw new Error(result.error);
    sched.lastScanAt = now();
    sched.lastError = '';
    sched.stoppedAt = 0;
    sched.unreadable = result.unreadable ?? [];
    if (quiet && before.length) {
      const msg = newGamesText(keys, allGames());
      if (msg) toast(msg);
    }
    if (firstScan) {
      const games = countedGames();
      if (games.length) showHint(firstScanSummary({ games, roots: state.roots, leftovers: state.leftovers ?? [] }));
    }
    updateGameInfo();
  } catch (err) {
    if (scan.cancelled && errorText(err) === SCAN_STOPPED) {
      // As if this check had not run: the last one that worked still stands, on every page.
      sched.stoppedAt = now();
      sched.lastError = '';
      return;
    }
    console.error('Full scan failed:', err);
    sched.lastError = errorText(err) || 'unknown error';
    sched.stoppedAt = 0;
    // What the last good check found may have changed since, unseen: nothing is moved on it.
    markLatestScan(null);
  } finally {
    try {
      if (typeof unlisten === 'function') unlisten();
    } catch (err) {
      console.error('Stopping the scan listener failed:', err);
    }
    Object.assign(scan, { running: false, visible: false, full: false });
    firstScan = false;
    // A scan that failed leaves no announced game behind.
    if (dropFound()) refresh();
    if (shown) progress(false);
    $('#settingsBtn').classList.remove('busy');
    renderScanStat();
    // Only what follows the scan's state: an import has already redrawn what it changed.
    refresh('scan');
    runQueuedScan();
  }
}

/**
 * "Stop scan" during a full scan: the host ends its scanner, and the scan's own answer says it
 * was stopped. Until then the stage says the stop is under way.
 */
export async function stopFullScan() {
  if (!scan.running || !scan.full || scan.cancelled) return;
  const was = $('#pstage').textContent;
  scan.cancelled = true;
  stage('Stopping…', true);
  try {
    await invoke('stop_scan');
  } catch (err) {
    // The scan runs on, so the button may be pressed again.
    scan.cancelled = false;
    if (scan.running && scan.visible) stage(was, true);
    toast(`Could not stop the scan: ${errorText(err)}`);
  }
}

/** Whether the chosen interval has passed since the last start; never while checks are off. */
const due = () => {
  const { ms } = autoCheckOf();
  return ms > 0 && now() - sched.lastAutoScan >= ms;
};

/**
 * Asks which games of the library run now, redrawing their marks when that changed; for a due
 * check (`holding`) the first of them is what it waits for. Answers whether one runs.
 */
async function gameRunning(holding) {
  const { running, changed: marks } = await checkRunning(countedGames());
  const waitingFor = holding && running.length ? String(running[0].name ?? '') || 'a game' : '';
  const said = waitingFor !== sched.waitingFor;
  sched.waitingFor = waitingFor;
  if (said) renderScanStat();
  // The marks are in the table and the detail dialog; the waiting shows in Settings.
  if (marks) refresh();
  else if (said) refresh('scan');
  return running.length > 0;
}

/**
 * The scheduled scan: skipped (and tried again at the next check) while any scan runs, and held
 * back while a game of the library runs, so that it never takes from play: the minute check asks
 * again and runs it once the game has closed.
 */
export async function autoScan() {
  if (!NATIVE || scan.running) return;
  if (await gameRunning(true)) return;
  if (scan.running) return;
  sched.lastAutoScan = now();
  await scanPc({ quiet: true, automatic: true });
}

/** "Check now": at once and at normal priority, whatever runs. */
export function checkNow() {
  sched.lastAutoScan = now();
  sched.waitingFor = '';
  return scanPc({ quiet: true });
}

export function startSchedule() {
  // The host reveals its window only after boot, and that first showing is no return to the
  // window: until the first scan's turn has come, it must not start one ahead of time.
  let started = false;
  later(() => {
    started = true;
    // With checks off, an empty library is still looked for once: the page has nothing else to show.
    if (autoCheckOf().ms > 0 || state.locations.length === 0) autoScan();
  }, FIRST_SCAN_MS);
  every(() => {
    // The running marks follow the schedule's minute too.
    if (due()) autoScan();
    else if (NATIVE && !scan.running) gameRunning(false);
  }, CHECK_MS);
  document.addEventListener('visibilitychange', () => {
    if (started && document.visibilityState === 'visible' && due()) autoScan();
  });
}
