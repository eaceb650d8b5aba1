// Features of the plain-browser mode: the scanner script, export, import by file or drop, and
// clearing the dashboard. The desktop host scans by itself and hides these controls.
import { NATIVE } from '../shell/bridge.js';
import { confirmDlg } from '../shell/dialogs.js';
import { $, pageData } from '../shell/dom.js';
import { downloadText } from '../shell/download.js';
import { handleStore } from '../library/handle-store.js';
import { exportJson, importJson } from '../scan/import-export.js';
import { commit } from '../library/changes.js';
import { allGames, state } from '../library/library.js';
import { toast } from '../shell/toast.js';

/** The scanner's text, which the page carries for the browser mode to offer. */
const scannerScript = () => String(pageData('scannerText', ''));

function wireScriptDialog() {
  const dlg = $('#scriptDlg');
  const area = $('#scriptText');
  $('#scriptBtn').addEventListener('click', () => {
    area.value = scannerScript();
    dlg.showModal();
  });
  dlg.addEventListener('click', async (e) => {
    const act = e.target.closest('[data-act]')?.dataset.act;
    if (act === 'save') downloadText('stowly-scan.ps1', scannerScript(), 'text/plain');
    if (act !== 'copy') return;
    try {
      await navigator.clipboard.writeText(scannerScript());
      toast('Script copied. Paste it into a .ps1 file or a PowerShell window.');
    } catch {
      area.focus();
      area.select();
      toast('Press Ctrl+C to copy the selected script.');
    }
  });
}

async function importFile(file) {
  importJson(await file.text());
}

function wireImport() {
  const input = $('#importFile');
  $('#importBtn').addEventListener('click', () => input.click());
  input.addEventListener('change', async () => {
    const file = input.files?.[0];
    // Reset first so picking the same file again still fires a change.
    input.value = '';
    if (file) await importFile(file);
  });
}

function wireDrop() {
  // Accepting every drag-over keeps a dropped file from replacing the page.
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    if (NATIVE) return;
    const file = e.dataTransfer?.files?.[0];
    if (!file) return;
    if (/\.json$/i.test(file.name)) importFile(file);
    else toast('Drop a .json scan file.');
  });
}

export async function clearAll() {
  if (!state.locations.length) return;
  const games = allGames().length;
  const ok = await confirmDlg(
    'Clear all locations?',
    `This removes ${state.locations.length} locations and ${games} games from the dashboard. Nothing on disk is touched.`,
    'Clear all',
  );
  if (!ok) return;
  for (const loc of state.locations) if (loc.handleKey) await handleStore.del(loc.handleKey);
  // Shelf, game information, icons and launcher paths stay: they reattach to games by key.
  commit(
    (lib) => {
      lib.locations = [];
      lib.roots = [];
      lib.drives = [];
    },
    { parts: ['locations'] },
  );
  toast('Cleared.');
}

export function wireBrowserTools() {
  wireScriptDialog();
  wireImport();
  wireDrop();
  $('#exportBtn').addEventListener('click', exportJson);
  $('#clearBtn').addEventListener('click', clearAll);
}
