// Starting games: through their launcher (brought up first when its URIs need it running),
// or from the game's own executable when the launcher refuses.
import { invoke } from '../shell/bridge.js';
import { clientName } from '../library/clients.js';
import { sleep } from '../shell/clock.js';
import { state } from '../library/library.js';
import { gameKey } from '../library/paths.js';
import { toast } from '../shell/toast.js';

/**
 * Launchers that swallow a game URI while they are closed, starting or updating themselves.
 * Steam, Xbox and the rest take the URI in any state and are not listed.
 */
export const LAUNCHERS = {
  epic: { name: 'Epic Games Launcher', procs: ['EpicGamesLauncher'], uri: 'com.epicgames.launcher://' },
  ubisoft: { name: 'Ubisoft Connect', procs: ['upc', 'UbisoftConnect'], uri: 'uplay://' },
  ea: { name: 'EA app', procs: ['EADesktop', 'Origin'], uri: 'origin2://' },
  battlenet: { name: 'Battle.net', procs: ['Battle.net'], uri: 'battlenet://' },
  gog: { name: 'GOG Galaxy', procs: ['GalaxyClient'], uri: 'goggalaxy://' },
};

export const LAUNCHER_CHECKS = 30;
export const LAUNCHER_POLL_MS = 2000;
/** A launcher's process shows up before it accepts URIs; this covers its own start-up. */
export const LAUNCHER_SETTLE_MS = 12000;

const has = (obj, key) => Object.prototype.hasOwnProperty.call(obj, key);

/** The start command in effect: a stored override, else the game's own record when it has a kind. */
export function launchSpec(game) {
  const key = gameKey(game);
  if (has(state.launchOverride, key) && state.launchOverride[key]) return state.launchOverride[key];
  return game?.launch?.kind ? game.launch : null;
}

const orNull = (v) => (v == null || v === '' ? null : v);
const hostSpec = (s) => ({ kind: s.kind, target: s.target, args: orNull(s.args), cwd: orNull(s.cwd) });

/** Opens a web page or settings page; the user sees the outcome, so failures stay silent. */
export function openUri(target) {
  return invoke('launch_game', { spec: { kind: 'uri', target } }).catch(() => {});
}

async function isRunning(names) {
  try {
    return (await invoke('process_running', { names })) === true;
  } catch {
    // Without a working check, waiting could only block the launch.
    return true;
  }
}

/** True when the client's launcher runs, starting it when needed; false when it never came up. */
export async function launcherReady(client) {
  const l = has(LAUNCHERS, client) ? LAUNCHERS[client] : null;
  if (!l) return true;
  if (await isRunning(l.procs)) return true;
  toast(`Starting ${l.name} first…`);
  await invoke('launch_game', { spec: { kind: 'uri', target: l.uri } });
  for (let i = 0; i < LAUNCHER_CHECKS; i++) {
    await sleep(LAUNCHER_POLL_MS);
    if (await isRunning(l.procs)) {
      await sleep(LAUNCHER_SETTLE_MS);
      return true;
    }
  }
  return false;
}

/** The host's own words for a failure: the call rejects with its text. */
const reasonOf = (err) => (typeof err === 'string' ? err : String(err?.message ?? err)).trim();

export async function launchGame(game) {
  const spec = launchSpec(game);
  const client = clientName(game.client);
  if (!spec) {
    toast(`${client} did not tell Stowly how to start ${game.name}.`);
    return;
  }
  const reasons = [];
  try {
    if (spec.kind === 'uri' && !(await launcherReady(game.client))) {
      toast(`${LAUNCHERS[game.client].name} did not start.`);
      return;
    }
    toast(`Starting ${game.name}…`);
    await invoke('launch_game', { spec: hostSpec(spec) });
    return;
  } catch (err) {
    console.error(`Starting ${game.name} failed:`, err);
    reasons.push(reasonOf(err));
  }
  const exe = game.launch?.exe;
  if (spec.kind !== 'exe' && exe) {
    try {
      await invoke('launch_game', {
        spec: { kind: 'exe', target: exe, args: null, cwd: orNull(game.launch.cwd) ?? orNull(game.path) },
      });
      return;
    } catch (err) {
      console.error(`Starting ${exe} failed:`, err);
      reasons.push(`Starting ${exe} failed too: ${reasonOf(err)}`);
    }
  }
  // The user is told why, in the host's words, so a missing file or a refused link can be fixed.
  const why = reasons.filter(Boolean).join(' ');
  toast(`${game.name} could not be started through ${client}.${why ? ` ${why}` : ''}`);
}
