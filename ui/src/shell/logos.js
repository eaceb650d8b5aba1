// Launcher logos for chips and headers, extracted once per launcher by the desktop host.
import { NATIVE, invoke } from './bridge.js';
import { commit } from '../library/changes.js';
import { state } from '../library/library.js';

export async function loadLauncherLogos() {
  if (!NATIVE) return;
  const got = {};
  for (const [client, exe] of Object.entries(state.launchers)) {
    const key = `launcher|${client}`;
    if (key in state.icons || key in got) continue;
    let url = '';
    try {
      url = await invoke('exe_icon', { path: exe, size: 64 });
    } catch {
      // Remembered as "" so a launcher whose icon cannot be extracted is not asked again.
    }
    got[key] = typeof url === 'string' ? url : '';
  }
  if (Object.keys(got).length) {
    commit(
      (lib) => {
        Object.assign(lib.icons, got);
      },
      { parts: ['icons'] },
    );
  }
}
