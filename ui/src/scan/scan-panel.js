// The desktop host's scan panel and empty state: shown while a scan shows its progress, while the
// library is empty, and after a check that failed, so every outcome of a scan stays on screen.
import { NATIVE } from '../shell/bridge.js';
import { $ } from '../shell/dom.js';
import { checkNow, failText, sched } from './full-scan.js';
import { scan, state } from '../library/library.js';

/** The empty state's heading and steps for the desktop host. */
export function emptyModel({ running, lastScanAt, lastError, stoppedAt = 0 }) {
  if (!running && stoppedAt) {
    return {
      title: 'The check was stopped',
      steps: [
        'The next automatic check looks again, or use <b>Check now</b> in Settings. You can also add a folder of games with <b>Scan a drive or folder</b>.',
      ],
    };
  }
  if (!running && lastError) {
    return {
      title: 'The check did not finish',
      steps: ['Use <b>Try again</b> above, or add a folder of games with <b>Scan a drive or folder</b>.'],
    };
  }
  if (!running && lastScanAt) {
    return {
      title: 'No games found',
      steps: [
        '<b>No installed games were found on this PC.</b> If your games sit in a folder the launchers do not list, click <b>Scan a drive or folder</b> and pick it, or <b>Add a folder manually</b>.',
      ],
    };
  }
  return { title: 'Nothing scanned yet', steps: ['Looking for installed games on this PC…'] };
}

export function renderScanPanel() {
  if (!NATIVE) return;
  const failed = !scan.running && sched.lastError !== '';
  $('#scanPanel').hidden = !(state.locations.length === 0 || (scan.running && scan.visible) || failed);
  $('#scanFail').hidden = !failed;
  $('#scanFailText').textContent = failed ? failText(sched.lastError) : '';
  const empty = emptyModel({
    running: scan.running,
    lastScanAt: sched.lastScanAt,
    lastError: sched.lastError,
    stoppedAt: sched.stoppedAt,
  });
  $('#emptyTitle').textContent = empty.title;
  const steps = empty.steps.map((s) => `<li>${s}</li>`).join('');
  if ($('#emptySteps').innerHTML !== steps) $('#emptySteps').innerHTML = steps;
}

export function wireScanPanel() {
  $('#scanFail').addEventListener('click', (e) => {
    if (e.target.closest('[data-act="retry"]')) checkNow();
  });
}
