// The automatic check's own settings, kept with the library (its settings part) so every window
// shares them: how often it runs, and the folders it leaves out. A library stored before they
// existed checks every 15 minutes and leaves nothing out.
import { commit } from '../library/changes.js';
import { folderKey } from '../library/paths.js';
import { state } from '../library/library.js';
import { within } from '../library/unseen.js';

const MINUTE = 60 * 1000;

/** The choices, in the order Settings offers them; `ms` 0 is "off". */
export const CHECK_INTERVALS = [
  { key: 'off', ms: 0, label: 'Off', says: 'automatic checks are off' },
  { key: '15m', ms: 15 * MINUTE, label: 'Every 15 min', says: 'checks again every 15 min' },
  { key: '1h', ms: 60 * MINUTE, label: 'Every hour', says: 'checks again every hour' },
  { key: 'daily', ms: 24 * 60 * MINUTE, label: 'Once a day', says: 'checks again once a day' },
];
export const DEFAULT_INTERVAL = '15m';

const isMap = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

/**
 * The settings as the page uses them, whatever was stored: an unknown interval is the default,
 * and only non-empty texts count as folders, each once.
 * @returns {{key: string, ms: number, label: string, says: string, leaveOut: string[]}}
 */
export function autoCheckOf(lib = state) {
  const raw = isMap(lib.autoCheck) ? lib.autoCheck : {};
  const interval =
    CHECK_INTERVALS.find((c) => c.key === raw.every) ?? CHECK_INTERVALS.find((c) => c.key === DEFAULT_INTERVAL);
  const seen = new Set();
  const leaveOut = (Array.isArray(raw.leaveOut) ? raw.leaveOut : [])
    .filter((p) => typeof p === 'string' && p.trim() !== '')
    .filter((p) => !seen.has(folderKey(p)) && seen.add(folderKey(p)));
  return { ...interval, leaveOut };
}

function change(fn) {
  commit(
    (lib) => {
      const { key, leaveOut } = autoCheckOf(lib);
      const next = { ...(isMap(lib.autoCheck) ? lib.autoCheck : {}), every: key, leaveOut };
      fn(next);
      lib.autoCheck = next;
    },
    { parts: ['settings'] },
  );
}

export function setCheckInterval(key) {
  if (!CHECK_INTERVALS.some((c) => c.key === key)) return;
  change((s) => {
    s.every = key;
  });
}

/** Adds a folder to leave out; one already covered by a listed folder adds nothing. */
export function leaveOutFolder(path) {
  const p = String(path ?? '').trim();
  if (!p) return false;
  if (autoCheckOf().leaveOut.some((f) => within(p, f))) return false;
  change((s) => {
    // A folder inside the new one is covered by it from now on.
    s.leaveOut = [...s.leaveOut.filter((f) => !within(f, p)), p];
  });
  return true;
}

export function keepInCheck(path) {
  change((s) => {
    s.leaveOut = s.leaveOut.filter((f) => folderKey(f) !== folderKey(path));
  });
}

/**
 * The report without what lies at or inside a left-out folder: such locations and leftovers,
 * and games of other locations that lie there. A text that is no report is returned as it is,
 * for the import to say what is wrong with it.
 */
export function leaveOutOfReport(text, folders) {
  if (!folders.length) return text;
  let report;
  try {
    report = JSON.parse(text);
  } catch {
    return text;
  }
  if (!isMap(report)) return text;
  const out = (item) => isMap(item) && typeof item.path === 'string' && folders.some((f) => within(item.path, f));
  if (Array.isArray(report.locations)) {
    report.locations = report.locations
      .filter((l) => !out(l))
      .map((l) => (isMap(l) && Array.isArray(l.games) ? { ...l, games: l.games.filter((g) => !out(g)) } : l));
  }
  if (Array.isArray(report.leftovers)) report.leftovers = report.leftovers.filter((l) => !out(l));
  return JSON.stringify(report);
}
