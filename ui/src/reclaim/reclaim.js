// The Reclaim page (a panel at the foot of the page in the browser): what can be freed, in
// groups with totals, under the installed page's drive and client filters.
import { gameActions } from '../actions/actions.js';
import { NATIVE } from '../shell/bridge.js';
import { refresh } from '../library/changes.js';
import { clientColor, clientName } from '../library/clients.js';
import { now } from '../shell/clock.js';
import { $ } from '../shell/dom.js';
import { chipKeys, toggleIn } from '../library/filters.js';
import { esc, fmtBytes } from '../library/format.js';
import { ICONS } from '../shell/icons.js';
import { folderKey, gameKey } from '../library/paths.js';
import { allGames, countedGames, driveText, findGame, metaOf, state, ui } from '../library/library.js';
import { clientMark, incompleteMark } from '../shell/marks.js';
import { isFromLatestScan, latestScanMark, leftoverName, leftoversOf } from '../library/leftovers.js';
import {
  binOf,
  pageBin,
  recycleNote,
  YOURS_TEXT,
  YOURS_TITLE,
  filterGroups,
  headline,
  reclaimGroups,
  staleMonthsOf,
} from './reclaim-core.js';
import { moveManyToRecycleBin, moveToRecycleBin, openFolder, recycling } from './reclaim-actions.js';
import { wireStaleSetting } from './reclaim-settings.js';

/** The page's groups under the current drive and client filters. */
export function shownReclaim(games = countedGames(allGames()), lib = state) {
  const all = reclaimGroups({
    games,
    leftovers: leftoversOf(lib),
    now: now(),
    staleMonths: staleMonthsOf(lib),
    nameOf: (l) => leftoverName(l, lib),
    // The store lookup's app id, so a game bought through two launchers pairs by it.
    storeId: (g) => (g.client === 'steam' && g.appId ? String(g.appId) : String(metaOf(g)?.steamAppId ?? '')),
    drives: lib.drives,
  });
  const { driveFilter: df, clientFilter: cf } = ui;
  const shown = filterGroups(all, (e) => (!df.size || df.has(e.drive)) && (!cf.size || cf.has(e.client)));
  return { ...shown, count: all.groups.reduce((n, g) => n + g.entries.length, 0) };
}

const button = (act, label, { title = label, cls = 'ghost', icon = '', disabled = false } = {}) =>
  `<button type="button" class="btn small ${cls}" data-act="${act}" title="${esc(title)}" aria-label="${esc(title)}"${disabled ? ' disabled' : ''}>${icon}${icon ? '' : esc(label)}</button>`;

function actionsHtml(e) {
  if (!NATIVE) return '';
  if (e.type === 'game') {
    return (
      button('play', 'Play', { title: `Play ${e.name}`, cls: 'primary', icon: ICONS.play })
      + button('info', 'Game info', { icon: ICONS.info })
      + button('uninstall', 'Uninstall', { title: `Uninstall ${e.name}`, cls: 'ghost danger', icon: ICONS.bin })
    );
  }
  const open = button('open', 'Open folder');
  if (!isFromLatestScan(e.leftover)) {
    return `${open}<small class="muted" title="Only what this session's latest check found, and that check worked, is moved">Waiting for the next check</small>`;
  }
  return open + button('recycle', binOf(e.path).move, { cls: 'danger', disabled: recycling.has(e.key) });
}

/** Leftovers ticked for a move of several, by folder key; memory only. */
export const picked = new Set();

/** A leftover this run's latest check found: it may be ticked, and moved while no move of it runs. */
const tickable = (e) => NATIVE && e.type !== 'game' && isFromLatestScan(e.leftover);
const movable = (e) => tickable(e) && !recycling.has(e.key);

function entryHtml(e) {
  // Games are found again by their library key, leftovers by their folder.
  const id = e.type === 'game' ? gameKey(e.game) : e.key;
  const tick = tickable(e)
    ? `<input type="checkbox" class="rcpick" data-act="pick" aria-label="${esc(`Select ${e.path}`)}"${picked.has(e.key) ? ' checked' : ''}${movable(e) ? '' : ' disabled'}>`
    : '';
  return (
    `<li class="rcitem${tick ? ' pickable' : ''}" data-rk="${esc(`${e.type}|${id}`)}">${tick}`
    + `<span class="rcmark" style="--c:${clientColor(e.client)}" title="${esc(clientName(e.client))}">${clientMark(e.client)}</span>`
    + `<div class="rcmain"><div class="rcname">${esc(e.name)}${e.game ? incompleteMark(e.game) : ''}</div>`
    + `<div class="rcpath" title="${esc(e.path)}">${esc(e.path)}</div><div class="rcwhy">${esc(e.reason)}</div></div>`
    + `<span class="rcsize">${esc(fmtBytes(e.bytes))}</span><span class="rcacts">${actionsHtml(e)}</span></li>`
  );
}

/** The bar that moves the ticked leftovers of a group with one confirmation. */
function bulkHtml(group) {
  const can = group.entries.filter(movable);
  if (!can.length) return '';
  const ticked = can.filter((e) => picked.has(e.key));
  const bytes = ticked.reduce((n, e) => n + e.bytes, 0);
  const all = ticked.length === can.length;
  const bin = pageBin(can.map((e) => e.leftover));
  return (
    '<div class="rcbulk">'
    + `<button type="button" class="btn small ghost" id="reclaimPickAll" aria-pressed="${all}">${all ? 'Clear the selection' : 'Select all'}</button>`
    + `<button type="button" class="btn small danger" id="reclaimMoveSel"${ticked.length ? '' : ' disabled'}>`
    + `${esc(ticked.length ? `Move ${ticked.length} selected to ${bin.name} (${fmtBytes(bytes)})` : `Move selected to ${bin.name}`)}</button></div>`
  );
}

function groupHtml(group, level = 3) {
  if (!group.entries.length) return '';
  let body = '';
  let section = null;
  let open = false;
  for (const e of group.entries) {
    if (e.section !== section) {
      if (open) body += '</ul>';
      section = e.section;
      if (section) {
        const total = group.entries.filter((x) => x.section === section).reduce((n, x) => n + x.bytes, 0);
        body += `<h4 class="rcsec"><span>${esc(section)}</span><span class="rcsz">${esc(fmtBytes(total))}</span></h4>`;
      }
      body += '<ul class="rclist">';
      open = true;
    }
    body += entryHtml(e);
  }
  if (open) body += '</ul>';
  return (
    `<section class="rcgroup" data-group="${esc(group.id)}" aria-labelledby="rcg-${esc(group.id)}">`
    + `<div class="rcghead"><h${level} id="rcg-${esc(group.id)}">${esc(group.title)}</h${level}><span class="rctotal">${esc(fmtBytes(group.total))}</span></div>`
    + bulkHtml(group)
    + `${body}</section>`
  );
}

function chipsHtml(games) {
  const keys = chipKeys(games);
  const chip = (attr, key, label, color, set) =>
    `<button type="button" class="chip filter${!set.size || set.has(key) ? ' on' : ''}" ${attr}="${esc(key)}" style="--c:${color}" aria-pressed="${set.has(key)}">`
    + `${attr === 'data-rc' ? clientMark(key) : '<i></i>'}${esc(label)}</button>`;
  // The same two rows as the installed page's filter bar, in its order.
  return (
    `<div class="frow"><span class="flabel">Client</span><div class="chips">${keys.clients.map((c) => chip('data-rc', c, clientName(c), clientColor(c), ui.clientFilter)).join('')}</div></div>`
    + `<div class="frow"><span class="flabel">Drive</span><div class="chips">${keys.drives.map((d) => chip('data-rd', d, driveText(d), 'var(--accent)', ui.driveFilter)).join('')}</div></div>`
  );
}

/** The leftovers, the note on where moves go, then what is the user's call under its heading. */
function bodyHtml(groups) {
  const [left, ...rest] = groups;
  const note = left?.entries.length ? recycleNote(pageBin(left.entries.map((e) => e.leftover))) : '';
  const leftHtml = left?.entries.length ? groupHtml(left) + `<p class="rcnote muted">${esc(note)}</p>` : '';
  const restHtml = rest.map((g) => groupHtml(g, 4)).join('');
  if (!restHtml) return leftHtml;
  return (
    leftHtml
    + '<section class="rcyours" aria-labelledby="rcYours">'
    + `<h3 id="rcYours">${esc(YOURS_TITLE)}</h3><p class="muted">${esc(YOURS_TEXT)}</p>${restHtml}</section>`
  );
}

// The latest check the page was drawn with: a check that fails redraws nothing else, yet its
// leftovers must stop being offered at once.
let drawnMark = null;

/** Whether the page was drawn with another check than the latest. */
export const reclaimBehind = () => latestScanMark() !== drawnMark;

export function renderReclaim(games = countedGames(allGames())) {
  const page = $('#pageReclaim');
  if (!page) return;
  // In the browser the page is a panel of the one page, shown once there is a library.
  if (!NATIVE) page.hidden = state.locations.length === 0;
  drawnMark = latestScanMark();
  const shown = shownReclaim(games);
  // Only what is on the page, and may be moved, stays ticked.
  const canMove = new Set(shown.groups.flatMap((g) => g.entries.filter(tickable).map((e) => e.key)));
  for (const k of [...picked]) if (!canMove.has(k)) picked.delete(k);
  // Like the other tabs, the count is of the whole library, whatever the filters.
  $('#tabReclaimN').textContent = shown.count ? String(shown.count) : '';
  $('#reclaimHead').textContent = headline(shown.freeable);
  const filtered = ui.driveFilter.size > 0 || ui.clientFilter.size > 0;
  $('#reclaimSub').textContent = filtered ? 'Under the drive and launcher filters' : 'Across every drive and launcher';
  $('#reclaimAll').hidden = !filtered;
  $('#reclaimFilters').innerHTML = chipsHtml(games);
  const groups = bodyHtml(shown.groups);
  $('#reclaimBody').innerHTML =
    groups
    || `<p class="rcnone muted">${filtered ? 'Nothing to free under these filters.' : 'Nothing to free: no leftovers, no long-unplayed, doubled, unfinished or grown installs.'}</p>`;
}

/** What a move of several did, kept on the page until dismissed: the reasons may be long. */
function showMoveReport({ moved, refused }, bin) {
  const el = $('#reclaimReport');
  const list = (title, items) =>
    items.length ? `<p><b>${esc(title)}</b></p><ul>${items.map((t) => `<li>${esc(t)}</li>`).join('')}</ul>` : '';
  el.innerHTML =
    list(`Moved to ${bin.the} (${moved.length})`, moved)
    + list(`Not moved (${refused.length})`, refused)
    + '<button type="button" class="btn small ghost" data-act="dismiss">Dismiss</button>';
  el.hidden = false;
}

const entryOf = (el) => {
  const rk = el.closest('.rcitem')?.dataset.rk ?? '';
  const bar = rk.indexOf('|');
  return { type: rk.slice(0, bar), key: rk.slice(bar + 1) };
};

export function wireReclaim() {
  wireStaleSetting();
  $('#reclaimFilters').addEventListener('click', (e) => {
    const chip = e.target.closest('.chip.filter');
    if (!chip) return;
    if (chip.hasAttribute('data-rd')) toggleIn(ui.driveFilter, chip.getAttribute('data-rd'));
    else toggleIn(ui.clientFilter, chip.getAttribute('data-rc'));
    refresh();
  });
  $('#reclaimReport').addEventListener('click', (e) => {
    if (!e.target.closest('[data-act="dismiss"]')) return;
    $('#reclaimReport').hidden = true;
    $('#reclaimBody').querySelector('button, input')?.focus();
  });
  $('#reclaimAll').addEventListener('click', () => {
    ui.driveFilter.clear();
    ui.clientFilter.clear();
    refresh();
  });
  $('#reclaimBody').addEventListener('change', (e) => {
    if (!e.target.matches?.('.rcpick')) return;
    toggleIn(picked, entryOf(e.target).key);
    refresh();
  });
  $('#reclaimBody').addEventListener('click', (e) => {
    if (e.target.closest('#reclaimPickAll')) {
      const can = shownReclaim().groups.flatMap((g) => g.entries.filter(movable));
      const all = can.every((x) => picked.has(x.key));
      for (const x of can) {
        if (all) picked.delete(x.key);
        else picked.add(x.key);
      }
      refresh();
      return;
    }
    if (e.target.closest('#reclaimMoveSel')) {
      // In the page's order, as the user ticked them.
      const chosen = shownReclaim()
        .groups.flatMap((g) => g.entries.filter((x) => movable(x) && picked.has(x.key)))
        .map((x) => x.leftover);
      moveManyToRecycleBin(chosen).then((result) => {
        if (!result) return;
        for (const p of result.moved) picked.delete(folderKey(p));
        showMoveReport(result, pageBin(chosen));
      });
      return;
    }
    const btn = e.target.closest('button[data-act]');
    if (!btn) return;
    const { type, key } = entryOf(btn);
    const act = btn.dataset.act;
    if (type === 'game') {
      const game = findGame(key);
      if (game) gameActions[act]?.(game);
      return;
    }
    const leftover = leftoversOf(state).find((l) => folderKey(l.path) === key);
    if (!leftover) return;
    if (act === 'open') openFolder(leftover);
    else if (act === 'recycle') moveToRecycleBin(leftover);
  });
}
