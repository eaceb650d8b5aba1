// The game information dialog: header art, facts, the looked-up record and the game's actions.
import { clientColor } from '../library/clients.js';
import { $, hiResImg } from '../shell/dom.js';
import { esc, fmtBytes, fmtDate, fmtInt } from '../library/format.js';
import { ICONS } from '../shell/icons.js';
import { driveLabel, driveText, metaOf, steamAsset } from '../library/library.js';
import { clientChip, incompleteMark, runningMark } from '../shell/marks.js';
import { launchGame, openUri } from './launch.js';
import { uninstallGame } from './uninstall.js';
import { invoke } from '../shell/bridge.js';
import { toast } from '../shell/toast.js';
import { gameKey } from '../library/paths.js';
import { onShelf, toggleShelf } from '../library/shelf.js';
import { lookUpAgain, lookingUpAgain, lookupFailed } from '../info/game-info.js';

/** The badge colour of a review score. */
export function scoreTone(score) {
  if (score >= 75) return 'good';
  if (score >= 50) return 'warn';
  return 'bad';
}

const list = (v) => (Array.isArray(v) ? v.filter((x) => x != null && x !== '').map(String) : []);
// Only web pages are handed to the shell: a stored record is data, and the shell would open
// any scheme it is given.
const webUrl = (v) => (typeof v === 'string' && /^https:\/\//i.test(v) ? v : null);
const fact = (label, value) =>
  value ? `<div class="fact"><span class="flbl">${esc(label)}</span><span class="fval">${esc(value)}</span></div>` : '';

const FOOTPRINT_NAMES = { protonPrefix: 'Proton prefix', shaderCache: 'shader cache' };

/**
 * What a game uses outside its folder, each entry with its size and the drive it lies on:
 * "Proton prefix 6.2 GB on Internal, shader cache 1.1 GB on Internal"; "" without any.
 * @param {Array<{kind: string, bytes: number, drive: string}>|undefined} parts
 */
export function footprintText(parts) {
  if (!Array.isArray(parts) || !parts.length) return '';
  const text = parts
    .map((p) => `${FOOTPRINT_NAMES[p.kind] ?? p.kind} ${fmtBytes(p.bytes)} on ${driveLabel(p.drive)}`)
    .join(', ');
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/**
 * The dialog's markup for a game and its stored record (or none): `failed` when the last lookup
 * of a game without a record could not reach the services, `again` while it runs once more, and
 * `shelved` when the game is on the shelf.
 */
export function infoHtml(game, rec, { failed = false, again = false, shelved = false } = {}) {
  const present = rec && rec.source !== 'none' ? rec : null;
  const title = present?.name || game.name;
  const score = present?.score != null && Number.isFinite(Number(present.score)) ? Number(present.score) : null;
  const header = present?.header ? `<img class="ihero" src="${esc(present.header)}" alt="">` : '';

  const facts = [
    clientChip(game.client),
    incompleteMark(game),
    runningMark(game),
    `<span>${esc(fmtBytes(game.bytes))}</span>`,
    `<span class="mono">${esc(driveText(game.drive))}</span>`,
    game.files != null ? `<span>${esc(`${fmtInt(game.files)} files`)}</span>` : '',
    game.lastPlayed ? `<span>${esc(`Last played ${fmtDate(game.lastPlayed)}`)}</span>` : '',
    score != null ? `<span class="score ${scoreTone(score)}" title="Metacritic">${esc(score)}</span>` : '',
  ].join('');

  let body;
  if (!rec && again) body = '<p class="muted" role="status">Looking up game info…</p>';
  else if (!rec && failed) {
    body =
      '<p class="muted ifail" role="status">Game info could not be looked up: the store and Wikidata did not answer.'
      + ' <button type="button" class="btn small" data-act="retry">Try again</button></p>';
  } else if (!rec) body = '<p class="muted">Game info will appear here when it is available.</p>';
  else if (!present) body = '<p class="muted">No public record was found for this game under this name.</p>';
  else {
    const genres = list(present.genres);
    const tags = list(present.tags).slice(0, 10);
    const dev = list(present.developers).join(', ');
    const pub = list(present.publishers).join(', ');
    const released = present.released == null ? '' : String(present.released);
    body =
      (genres.length
        ? `<div class="chips">${genres.map((g) => `<span class="chip" style="--c:var(--s6)"><i></i>${esc(g)}</span>`).join('')}</div>`
        : '')
      + (present.short ? `<p class="ishort">${esc(present.short)}</p>` : '')
      + (dev || pub || released
        ? `<div class="facts">${fact('Developer', dev)}${fact('Publisher', pub)}${fact('Released', released)}</div>`
        : '')
      + (tags.length
        ? `<div class="chips">${tags.map((t) => `<span class="chip plain">${esc(t)}</span>`).join('')}</div>`
        : '');
  }
  const footprint = footprintText(game.parts);
  if (footprint) body += `<p class="iprint">${esc(footprint)}</p>`;
  body += `<div class="ipath mono" title="${esc(game.path)}">${esc(game.path)}</div>`;

  const url = webUrl(present?.url);
  const source = present ? `${present.source === 'steam' ? 'Steam' : 'Wikidata'} · ${fmtDate(present.fetchedAt)}` : '';
  return (
    `<div class="ihead" style="--c:${clientColor(game.client)}">${header}`
    + `<button type="button" class="iclose" data-act="close" aria-label="Close" title="Close">×</button>`
    + `<div class="ititle"><h2>${esc(title)}</h2><div class="irow">${facts}</div></div></div>`
    + `<div class="ibody">${body}</div>`
    + '<div class="ifoot">'
    + `<button type="button" class="btn primary" data-act="play">${ICONS.play}Play</button>`
    + (shelved
      ? `<button type="button" class="btn ghost" data-act="shelf">${ICONS.check}Remove from shelf</button>`
      : `<button type="button" class="btn" data-act="shelf">${ICONS.plus}Add to shelf</button>`)
    + '<button type="button" class="btn" data-act="folder">Open folder</button>'
    + (url ? `<button type="button" class="btn" data-act="store" data-url="${esc(url)}">Store page</button>` : '')
    + `<button type="button" class="btn danger" data-act="uninstall">${ICONS.bin}Uninstall</button>`
    + '<span class="spacer"></span>'
    + (source ? `<span class="isrc muted">${esc(source)}</span>` : '')
    + '</div>'
  );
}

let shown = null;

export function showInfo(game, focusAct = 'close') {
  const dlg = $('#infoDlg');
  const rec = metaOf(game);
  shown = game;
  dlg.innerHTML = infoHtml(game, rec, {
    failed: lookupFailed(game),
    again: lookingUpAgain(game),
    shelved: onShelf(game),
  });
  const img = dlg.querySelector('img.ihero');
  if (img) {
    // The band keeps its gradient when neither picture loads.
    img.addEventListener('error', () => {
      if (img.getAttribute('src') === rec.header) img.remove();
    });
    if (rec?.steamAppId) hiResImg(img, steamAsset(rec, 'library_hero.jpg'), rec.header);
  }
  if (!dlg.open) dlg.showModal();
  /** @type {HTMLElement} */ (dlg.querySelector(`[data-act="${focusAct}"]`) ?? dlg.querySelector('.iclose')).focus();
}

/** Draws the dialog again for the game it shows, if it still shows it, keeping the focus on `act`. */
function redrawFor(game, act) {
  const dlg = $('#infoDlg');
  if (dlg.open && shown && gameKey(shown) === gameKey(game)) showInfo(shown, act);
}

const errorText = (err) => (typeof err === 'string' ? err : String(err?.message ?? err));

async function openFolder(game) {
  try {
    await invoke('open_folder', { path: game.path });
  } catch (err) {
    toast(errorText(err));
  }
}

export function wireInfoDialog() {
  const dlg = $('#infoDlg');
  dlg.addEventListener('click', (e) => {
    // A click on the dialog element itself is a click on its backdrop.
    if (e.target === dlg) return dlg.close();
    const btn = e.target.closest('button[data-act]');
    if (!btn || !shown) return;
    const game = shown;
    const act = btn.dataset.act;
    if (act === 'close') dlg.close();
    else if (act === 'play') {
      dlg.close();
      launchGame(game);
    } else if (act === 'uninstall') {
      dlg.close();
      uninstallGame(game);
    } else if (act === 'store') openUri(btn.dataset.url);
    else if (act === 'folder') openFolder(game);
    else if (act === 'shelf') {
      toggleShelf(game);
      redrawFor(game, 'shelf');
    } else if (act === 'retry') {
      const done = lookUpAgain(game);
      redrawFor(game, 'close');
      done.then(() => redrawFor(game, 'close'));
    }
  });
}
