// Scanning one folder the user picked, in either mode: find the layouts, let the user confirm,
// measure every game, then add the locations in one step. Also the location cards' actions.
import { locationActions } from '../actions/actions.js';
import { commit } from '../library/changes.js';
import { clientName } from '../library/clients.js';
import { now } from '../shell/clock.js';
import { detect } from './detect.js';
import { confirmDlg } from '../shell/dialogs.js';
import { $ } from '../shell/dom.js';
import {
  MSG_PICK_AGAIN,
  MSG_STOPPED,
  addedText,
  commitLocations,
  gamePath,
  locationPath,
  logText,
  measuringStage,
  otherLibsHint,
  unreadText,
} from './folder-scan-core.js';
import { mayRead, pickDirectory, placeOf, readDir, readText, revivedHandle, storableHandle } from './folders.js';
import { handleStore } from '../library/handle-store.js';
import { queueScan, runQueuedScan, scan, state, uid } from '../library/library.js';
import { folderKey } from '../library/paths.js';
import { measure, pause } from './measure.js';
import { showHint } from '../shell/notices.js';
import { logLine, progress, setBar, setCurrent, stage } from '../shell/progress.js';
import { askScanPlan } from './scan-plan.js';
import { stopFullScan } from './full-scan.js';
import { alreadyIn, alreadyText, keepRecorded } from './relocate-core.js';
import { plural } from '../library/format.js';
import { editPath, relocate, undoMove } from './relocate.js';
import { renderScanPanel } from './scan-panel.js';
import { toast } from '../shell/toast.js';

/** Detection's folder access; every folder it could not list goes to `failed`. */
const detectDeps = (failed) => ({
  readDir: async (dir) => {
    const listing = await readDir(dir);
    if (listing.error) {
      failed.push({ path: placeOf(dir), reason: listing.error });
      logLine(unreadText(placeOf(dir), listing.error));
    }
    return listing;
  },
  readText,
  stopped: () => scan.cancelled,
  progress: (visited, where) => setCurrent(`${visited} folders checked · ${where}`),
  pause,
});

async function manualLibraries(root, plan) {
  if (plan.mode === 'game') {
    return [
      { client: plan.client, rel: '', handle: root, kind: 'game', games: [{ name: root.name, handle: root, rel: '' }] },
    ];
  }
  const { dirs } = await readDir(root);
  const games = dirs.map((d) => ({ name: d.name, handle: d.handle, rel: d.name }));
  return [{ client: plan.client, rel: '', handle: root, kind: 'library', games }];
}

const stopped = () => {
  if (scan.cancelled) throw new Error('cancelled');
};

/**
 * Measures every game; `failed` collects the folders that could not be listed. A game whose own
 * folder could not be read at all keeps what the rescanned location knew of it (`known`, by
 * folder), since an unreadable folder is no empty one.
 */
async function measureAll(root, plan, libs, failed, known, recorded) {
  const total = libs.reduce((n, l) => n + l.games.length, 0);
  const scannedAt = new Date(now()).toISOString();
  let done = 0;
  let bytes = 0;
  const fresh = [];
  for (const lib of libs) {
    const loc = {
      id: uid(),
      client: lib.client,
      path: locationPath(plan.rootPath, lib.rel, lib.kind),
      source: 'browser',
      scannedAt,
      rootName: root.name,
      rel: lib.rel,
      kind: lib.kind,
      games: [],
    };
    for (const game of lib.games) {
      // Checked before the stage text, so "Stopping…" never gives way to the next game's name.
      stopped();
      stage(measuringStage(lib.client, game.name, done + 1, total), false);
      setBar(done / total);
      const path = gamePath(plan.rootPath, game.rel);
      const seen = failed.length;
      const m = await measure(game.handle, game.name, { path, failed });
      for (const f of failed.slice(seen)) logLine(unreadText(f.path, f.reason));
      const before = m.unreadable ? known.get(folderKey(path)) : undefined;
      const entry = keepRecorded(
        { name: game.name, path, bytes: m.bytes, files: m.files, lastModified: m.lastModified },
        recorded.get(folderKey(path)),
      );
      loc.games.push(before ?? entry);
      logLine(logText(m.bytes, entry.name));
      bytes += m.bytes;
      done++;
    }
    fresh.push(loc);
  }
  return { fresh, total, bytes };
}

/**
 * What the library knows of each game folder, the launchers' own records first: a rescan keeps
 * their titles and records (relocate-core.js, `keepRecorded`).
 */
function recordedGames() {
  const out = new Map();
  const order = [...state.locations].sort((a, b) => Number(b?.source === 'import') - Number(a?.source === 'import'));
  for (const loc of order) {
    for (const g of Array.isArray(loc?.games) ? loc.games : []) {
      const k = folderKey(g?.path);
      if (k && !out.has(k)) out.set(k, g);
    }
  }
  return out;
}

export const MSG_QUEUED = 'The folder will be scanned as soon as the check for installed games ends.';

/**
 * Scans a picked folder into the library. A folder picked while the full scan runs waits for it;
 * one picked during another folder scan is ignored. A stop or a failure leaves the library as it
 * was, also when the stop comes while the last game is being measured. `replaceId` names the
 * location the scan's result takes the place of.
 * @param {*} root the picked folder: a browser directory handle or a host folder (folders.js)
 * @param {{forceManual?: boolean, replaceId?: string}} [options]
 */
export async function runScan(root, { forceManual = false, replaceId } = {}) {
  if (scan.running) {
    if (scan.full) {
      queueScan(() => runScan(root, { forceManual, replaceId }));
      toast(MSG_QUEUED);
    }
    return;
  }
  Object.assign(scan, { running: true, cancelled: false, files: 0, bytes: 0, visible: true, full: false });
  renderScanPanel();
  try {
    progress(true);
    stage(`Looking for game libraries in "${root.name}"…`, true);
    setCurrent('');
    // A folder that cannot be listed right now (an unplugged drive) is no empty folder: the scan
    // ends here, and a rescan leaves its location as it was.
    const top = await readDir(root);
    if (top.error) {
      toast(unreadText(placeOf(root), top.error));
      return;
    }
    const failed = [];
    const found = forceManual ? [] : await detect(root, detectDeps(failed));
    progress(false);
    const again = replaceId ? state.locations.find((l) => l?.id === replaceId) : null;
    const plan = await askScanPlan(root, found, forceManual, again ? { client: again.client } : undefined);
    if (!plan) return;
    const libs = plan.manual ? await manualLibraries(root, plan) : found;
    if (!replaceId) {
      // A folder the library already holds is scanned again in its place, under its launcher,
      // or not at all: never added a second time beside itself.
      // A single game joins the location of its folder's other games: that is no second copy.
      const libPaths = libs.filter((l) => l.kind !== 'game').map((l) => locationPath(plan.rootPath, l.rel, l.kind));
      const paths = [plan.rootPath, ...libPaths];
      const there = alreadyIn(state, paths);
      if (there) {
        const n = Array.isArray(there.games) ? there.games.length : 0;
        const ok = await confirmDlg(
          alreadyText(there),
          `${there.path} holds ${n} ${plural(n, 'game')} of your library. Scanning it again measures them anew and keeps their names.`,
          'Scan again',
        );
        if (!ok) return;
        replaceId = there.id;
        if (plan.manual) for (const lib of libs) lib.client = there.client;
      }
    }
    progress(true);
    const old = replaceId ? state.locations.find((l) => l?.id === replaceId) : null;
    const known = new Map((Array.isArray(old?.games) ? old.games : []).map((g) => [folderKey(g?.path), g]));
    const { fresh, total, bytes } = await measureAll(root, plan, libs, failed, known, recordedGames());
    stopped();

    const key = `${root.name}|${plan.rootPath}`;
    await handleStore.set(key, storableHandle(root));
    stopped();
    for (const loc of fresh) loc.handleKey = key;
    const added = commit((lib) => commitLocations(lib, fresh, replaceId, plan.rootPath), { parts: ['locations'] });
    toast(addedText(added, total, bytes, failed));
    const hint = otherLibsHint(state, libs);
    if (hint) showHint(hint);
  } catch (err) {
    if (err?.message === 'cancelled') {
      toast(MSG_STOPPED);
    } else {
      console.error('Folder scan failed:', err);
      toast(`Scan failed: ${err?.message ?? err}`);
    }
  } finally {
    Object.assign(scan, { running: false, visible: false });
    progress(false);
    renderScanPanel();
    runQueuedScan();
  }
}

export async function pickAndScan(forceManual = false) {
  const root = await pickDirectory();
  if (root) await runScan(root, { forceManual });
}

async function removeLocation(loc) {
  const n = Array.isArray(loc.games) ? loc.games.length : 0;
  const ok = await confirmDlg(
    'Remove this location?',
    `${clientName(loc.client)} at ${loc.path} (${n} games) will be removed from the dashboard. Files on disk are not affected.`,
    'Remove',
  );
  if (!ok) return;
  commit(
    (lib) => {
      lib.locations = lib.locations.filter((l) => l?.id !== loc.id);
    },
    { parts: ['locations'] },
  );
}

async function rescanLocation(loc) {
  let root;
  if (loc.handleKey) {
    const stored = revivedHandle(await handleStore.get(loc.handleKey));
    if (stored && (await mayRead(stored))) root = stored;
  }
  if (!root) {
    toast(MSG_PICK_AGAIN);
    root = await pickDirectory();
    if (!root) return;
  }
  await runScan(root, { replaceId: loc.id });
}

export function wireFolderScan() {
  $('#scanBtn').addEventListener('click', () => pickAndScan(false));
  $('#manualBtn').addEventListener('click', () => pickAndScan(true));
  $('#cancelBtn').addEventListener('click', () => {
    if (scan.full) {
      stopFullScan();
      return;
    }
    scan.cancelled = true;
    stage('Stopping…', true);
  });
  locationActions.remove = removeLocation;
  locationActions.rescan = rescanLocation;
  locationActions.path = editPath;
  locationActions.relocate = relocate;
  locationActions.undo = undoMove;
}
