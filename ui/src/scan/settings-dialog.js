// The Settings dialog of the desktop host: the full scan's status with "Check now", library
// figures, the launchers the scanner found, and the two folder-scan starting points.
import { clientColor, clientName, clientSlot, isClientKey } from '../library/clients.js';
import { every, now } from '../shell/clock.js';
import { $ } from '../shell/dom.js';
import { pickAndScan } from './folder-scan.js';
import { esc, fmtBytes, fmtInt } from '../library/format.js';
import { AUTO_SCAN_MS, POLICY_BLOCKED, checkNow, fmtTime, fullScanCurrent, sched, waitingText } from './full-scan.js';
import { countedGames, logoFor, metaOf, scan, state } from '../library/library.js';
import { staleSettingHtml } from '../reclaim/reclaim-settings.js';
import { askRemoveBackups, backupsHtml } from './backup-settings.js';
import { autoCheckHtml, wireAutoCheck } from './auto-check-settings.js';
import { autoCheckOf } from './auto-check.js';
import { notCheckedHead, notCheckedOf, reasonUnreadable, unreadableText } from '../library/unseen.js';

export const SETTINGS_REFRESH_MS = 5000;

/** "45 min" up to an hour and a half, then whole hours. */
export const fmtWait = (ms) => {
  const min = Math.max(1, Math.round(ms / 60000));
  return min <= 90 ? `${min} min` : `${Math.round(min / 60)} h`;
};

/** LED, heading and line of the scan status row; `interval` 0 means checks are off. */
export function statusModel({
  running,
  lastScanAt,
  at,
  current,
  lastError = '',
  stoppedAt = 0,
  missed = '',
  interval = AUTO_SCAN_MS,
  waitingFor = '',
}) {
  if (running) {
    return {
      led: 'busy',
      head: 'Checking for installed games…',
      line: current || 'Asking each launcher where its games are',
    };
  }
  if (waitingFor) {
    return {
      led: 'due',
      head: waitingText(waitingFor),
      line: 'The check runs once it has closed · Check now to run it anyway',
    };
  }
  if (lastError) {
    const retry = lastError === POLICY_BLOCKED ? '' : ' · Check now to try again';
    return { led: 'bad', head: 'The last check failed', line: `${lastError}${retry}` };
  }
  if (stoppedAt) {
    const next = interval ? `next in about ${fmtWait(stoppedAt + interval - at)}` : 'Check now to look again';
    return { led: 'due', head: 'The last check was stopped', line: `Stopped at ${fmtTime(stoppedAt)} · ${next}` };
  }
  if (!lastScanAt && !interval)
    return { led: 'due', head: 'Not checked yet', line: 'Automatic checks are off · Check now to look' };
  if (!lastScanAt) return { led: 'due', head: 'Not checked yet', line: 'The first check starts when the app opens' };
  const last = `Last check ${fmtTime(lastScanAt)}${missed ? ` · ${missed}` : ''}`;
  if (!interval)
    return { led: 'good', head: 'Installed games are up to date', line: `${last} · automatic checks are off` };
  return {
    led: at - lastScanAt < interval ? 'good' : 'due',
    head: 'Installed games are up to date',
    line: `${last} · next in about ${fmtWait(lastScanAt + interval - at)}`,
  };
}

const section = (title, body) => `<section class="sset"><h3>${esc(title)}</h3>${body}</section>`;

function launcherPills() {
  const found = Object.entries(state.launchers ?? {})
    .filter(([key]) => isClientKey(key))
    .sort(([a], [b]) => clientSlot(a) - clientSlot(b) || (a < b ? -1 : a > b ? 1 : 0));
  if (!found.length) return '<p class="muted">None reported yet.</p>';
  return `<div class="pills">${found
    .map(([key, exe]) => {
      const logo = logoFor(key);
      const mark = logo ? `<img src="${esc(logo)}" alt="" width="18" height="18">` : '<i></i>';
      return `<span class="pill" style="--c:${clientColor(key)}" title="${esc(exe)}">${mark}${esc(clientName(key))}</span>`;
    })
    .join('')}</div>`;
}

/**
 * What the last check could not read and the locations it kept without seeing them; empty when
 * there is neither.
 */
export function notCheckedHtml(unreadable, locations) {
  const row = (client, head, line) =>
    `<li style="--c:${clientColor(client)}"><b>${esc(clientName(client))}</b> <span class="mono">${esc(head)}</span>`
    + `<small>${esc(line)}</small></li>`;
  const read = unreadable.map((e) => row(e.client, e.path || clientName(e.client), reasonUnreadable(e)));
  const kept = locations.flatMap((l) => {
    const mark = notCheckedOf(l);
    return mark ? [row(l.client, l.path, `${notCheckedHead(mark)}: ${mark.reason}`)] : [];
  });
  if (!read.length && !kept.length) return '';
  const list = (title, rows) =>
    rows.length ? `<p class="slbl">${esc(title)}</p><ul class="unseen">${rows.join('')}</ul>` : '';
  return list('Could not be read', read) + list('Kept without being checked', kept);
}

export function settingsHtml() {
  const s = statusModel({
    running: scan.running,
    lastScanAt: sched.lastScanAt,
    at: now(),
    // A full scan's own line; a folder scan writes its progress into the progress block.
    current: scan.full ? fullScanCurrent() : $('#pcur').textContent,
    lastError: sched.lastError,
    stoppedAt: sched.stoppedAt,
    missed: unreadableText(sched.unreadable),
    interval: autoCheckOf().ms,
    waitingFor: sched.waitingFor,
  });
  const games = countedGames();
  const bytes = games.reduce((n, g) => n + (Number(g.bytes) || 0), 0);
  const known = games.filter((g) => metaOf(g)).length;
  const backups = backupsHtml();
  const notChecked = notCheckedHtml(sched.unreadable, state.locations);
  const fact = (label, value) => `<div><span class="slbl">${esc(label)}</span><b>${esc(value)}</b></div>`;
  return (
    section(
      'Installed games',
      `<div class="status"><span class="led ${s.led}"></span>`
        + `<div class="stext"><b>${esc(s.head)}</b><small>${esc(s.line)}</small></div>`
        + `<button type="button" class="btn small" data-act="check"${scan.running ? ' disabled' : ''}>Check now</button></div>`,
    )
    + section('Automatic check', autoCheckHtml())
    + section(
      'Library',
      `<div class="sgrid">${fact('Games', fmtInt(games.length))}${fact('Locations', fmtInt(state.locations.length))}`
        + `${fact('Total size', fmtBytes(bytes))}${fact('Game info stored', `${fmtInt(known)} of ${fmtInt(games.length)}`)}</div>`,
    )
    + (backups ? section('Backups', backups) : '')
    + (notChecked ? section('Last check', notChecked) : '')
    + section('Launchers found', launcherPills())
    + section('Reclaim', staleSettingHtml())
    + section(
      'Folders',
      '<div class="row"><button type="button" class="btn" data-act="scan">Scan a drive or folder</button>'
        + '<button type="button" class="btn" data-act="manual">Add a folder manually</button></div>',
    )
  );
}

/** Refills the dialog while it is open. */
export function renderSettings() {
  const dlg = $('#settingsDlg');
  if (!dlg.open) return;
  // Refilled every few seconds: the control the keyboard is on keeps the focus.
  const el = /** @type {HTMLElement|null} */ (document.activeElement);
  const body = $('#settingsBody');
  const sel =
    el && body.contains(el)
      ? el.id
        ? `#${CSS.escape(el.id)}`
        : el.dataset.act
          ? `[data-act="${CSS.escape(el.dataset.act)}"]${el.dataset.path ? `[data-path="${CSS.escape(el.dataset.path)}"]` : ''}`
          : null
      : null;
  body.innerHTML = settingsHtml();
  if (sel) /** @type {HTMLElement|null} */ (body.querySelector(sel))?.focus();
}

export function wireSettings() {
  const dlg = $('#settingsDlg');
  $('#settingsBtn').addEventListener('click', () => {
    $('#settingsBody').innerHTML = settingsHtml();
    dlg.showModal();
  });
  dlg.addEventListener('click', (e) => {
    // The dialog element itself is hit only on its backdrop: its content fills it.
    if (e.target === dlg) return dlg.close();
    const act = e.target.closest('[data-act]')?.dataset.act;
    if (act === 'close') return dlg.close();
    if (act === 'check') return checkNow();
    if (act === 'removeBackups') return askRemoveBackups().then(renderSettings);
    if (act === 'scan' || act === 'manual') {
      dlg.close();
      return pickAndScan(act === 'manual');
    }
    return undefined;
  });
  wireAutoCheck(renderSettings);
  every(renderSettings, SETTINGS_REFRESH_MS);
}
