// The page's import and export steps around the pure report reader.
import { downloadText } from './download.js';
import { exportDocument, mergeImport, parseImport } from './import-core.js';
import { state, uid } from './library.js';
import { loadLauncherLogos } from './logos.js';
import { render } from './render.js';
import { save } from './storage.js';
import { toast } from './toast.js';

export function importJson(text, { silent = false } = {}) {
  const parsed = parseImport(text, { newId: uid });
  if ('error' in parsed) {
    // Rejections show even for silent imports: a scan that yields nothing must not look fine.
    toast(parsed.error);
    return false;
  }
  mergeImport(state, parsed);
  save();
  render();
  loadLauncherLogos();
  if (!silent) {
    const games = parsed.locations.reduce((n, l) => n + l.games.length, 0);
    toast(`Imported ${parsed.locations.length} locations, ${games} games.`);
  }
  return true;
}

export function exportJson() {
  downloadText('stowly-export.json', JSON.stringify(exportDocument(state), null, 2), 'application/json');
}
