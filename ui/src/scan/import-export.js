// The page's import and export steps around the pure report reader.
import { commit } from '../library/changes.js';
import { downloadText } from '../shell/download.js';
import { exportDocument, mergeImport, parseImport } from '../library/import-core.js';
import { markLatestScan } from '../library/leftovers.js';
import { state, uid } from '../library/library.js';
import { loadLauncherLogos } from '../shell/logos.js';
import { toast } from '../shell/toast.js';
import { retireUnseen } from '../library/unseen.js';

/**
 * Reads a report or export into the library in one change. For the desktop host's full scan
 * (`fullScan`) the report is the PC's truth as far as it could see: its locations are marked as
 * the PC's own and earlier marked ones it no longer lists are retired in the same save when it
 * could have seen them (unseen.js), and a report that lists nothing is a PC without games rather
 * than a bad file. A full scan's answer also holds what the report could not read.
 * @returns {{error: string} | {locations: number, games: number,
 *   unreadable?: import('../library/unseen.js').UnreadableSeen[]}}
 */
export function importJson(text, { silent = false, fullScan = false } = {}) {
  const parsed = parseImport(text, { newId: uid, allowEmpty: fullScan });
  if ('error' in parsed) {
    // Rejections show even for silent imports: a scan that yields nothing must not look fine.
    toast(parsed.error);
    return { error: parsed.error };
  }
  // Every leftover of a report carries the report's time; those of this run's latest full scan
  // are the ones the page may move (marked before the change draws them). A scan without any
  // leaves none movable, stored ones included: it did not see them again.
  if (fullScan) markLatestScan(parsed.leftovers?.[0]?.scannedAt ?? null);
  let unreadable = [];
  commit(
    (lib) => {
      const before = [...lib.locations];
      mergeImport(lib, parsed);
      if (fullScan) ({ unreadable } = retireUnseen(lib, before, parsed));
    },
    { parts: parsed.leftovers ? ['locations', 'settings', 'leftovers'] : ['locations', 'settings'] },
  );
  loadLauncherLogos();
  const games = parsed.locations.reduce((n, l) => n + l.games.length, 0);
  if (!silent) toast(`Imported ${parsed.locations.length} locations, ${games} games.`);
  const counts = { locations: parsed.locations.length, games };
  return fullScan ? { ...counts, unreadable } : counts;
}

export function exportJson() {
  downloadText('stowly-export.json', JSON.stringify(exportDocument(state), null, 2), 'application/json');
}
