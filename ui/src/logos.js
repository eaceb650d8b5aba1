// Launcher logos for chips and headers, extracted once per launcher by the desktop host.
import { NATIVE, invoke } from './bridge.js';
import { state } from './library.js';
import { render } from './render.js';
import { save } from './storage.js';

export async function loadLauncherLogos() {
  if (!NATIVE) return;
  let added = false;
  for (const [client, exe] of Object.entries(state.launchers)) {
    const key = `launcher|${client}`;
    if (key in state.icons) continue;
    let url = '';
    try {
      url = await invoke('exe_icon', { path: exe, size: 64 });
    } catch {
      // Remembered as "" so a launcher whose icon cannot be extracted is not asked again.
    }
    state.icons[key] = typeof url === 'string' ? url : '';
    added = true;
  }
  if (added) {
    save();
    render();
  }
}
