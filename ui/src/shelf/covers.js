// The picture on a shelf card: the launcher's art on disk, else the store's art, else the
// executable's icon on the launcher-coloured tile, else the initials the card already shows.
import { invoke } from '../shell/bridge.js';
import { launchSpec } from '../actions/launch.js';
import { metaOf, state, steamAsset } from '../library/library.js';
import { gameKey } from '../library/paths.js';
import { commit } from '../library/changes.js';
import { ICON_PREFIX } from '../library/legacy-keys.js';

export const SHELF_RATIO = '460 / 215';
const PORTRAIT = 1.15;

/** Per game key, the one read of its art file in this run: a promise of a data URL or null. */
const localArt = new Map();
/** Per game key, the loaded picture's height ÷ width. */
export const imageRatios = new Map();
/** Icon extractions under way, so a redraw during one does not start another. */
const iconPending = new Map();

export const iconKey = (key) => `${ICON_PREFIX}${key}`;
const isDataUrl = (v) => typeof v === 'string' && v.startsWith('data:');

export function applyShelfRatio(grid = document.getElementById('shelfGrid')) {
  grid?.style.setProperty('--shelf-ar', SHELF_RATIO);
}

/** Shows a picture on the cover, falling back once when it does not load. */
export function showPicture(cov, key, src, fallback) {
  const bg = cov.querySelector('img.bg');
  const art = cov.querySelector('img.art');
  art.onload = () => {
    const ratio = art.naturalWidth ? art.naturalHeight / art.naturalWidth : 0;
    imageRatios.set(key, ratio);
    cov.classList.toggle('portrait', ratio >= PORTRAIT);
    cov.classList.add('has-img');
    applyShelfRatio();
  };
  art.onerror = () => {
    if (fallback && fallback !== src) showPicture(cov, key, fallback);
    else cov.classList.remove('has-img');
  };
  bg.src = src;
  art.src = src;
}

function readLocalArt(key, path) {
  if (!localArt.has(key)) {
    localArt.set(
      key,
      invoke('read_image', { path }).then(
        (v) => (isDataUrl(v) ? v : null),
        () => null,
      ),
    );
  }
  return localArt.get(key);
}

/** The executable whose icon stands in for missing art. */
export function iconExe(game) {
  const spec = launchSpec(game);
  if (spec?.kind === 'exe' && spec.target) return spec.target;
  return game.launch?.exe || null;
}

async function exeIcon(key, exe) {
  const slot = iconKey(key);
  if (slot in state.icons) return state.icons[slot];
  if (!iconPending.has(key)) {
    iconPending.set(
      key,
      invoke('exe_icon', { path: exe, size: 128 })
        .then(
          (url) => (isDataUrl(url) ? url : ''),
          () => '',
        )
        .then((url) => {
          // Remembered even when empty, so an executable without an icon is not asked again.
          // Saved without a redraw: the cards are being drawn right now and would start over.
          commit(
            (lib) => {
              lib.icons[slot] = url;
            },
            { redraw: false, parts: ['icons'] },
          );
          iconPending.delete(key);
          return url;
        }),
    );
  }
  return iconPending.get(key);
}

export async function coverFor(game, cov) {
  const key = gameKey(game);
  const path = game.art?.header || game.art?.cover;
  if (path) {
    const url = await readLocalArt(key, path);
    if (url) return showPicture(cov, key, url);
  }
  const info = metaOf(game);
  if (info?.header) {
    const capsule = steamAsset(info, 'capsule_616x353.jpg');
    return capsule ? showPicture(cov, key, capsule, info.header) : showPicture(cov, key, info.header);
  }
  const exe = iconExe(game);
  if (!exe) return undefined;
  const icon = await exeIcon(key, exe);
  if (!isDataUrl(icon)) return undefined;
  const img = document.createElement('img');
  img.className = 'ico';
  img.alt = '';
  img.draggable = false;
  img.src = icon;
  cov.append(img);
  cov.classList.add('has-ico');
  return undefined;
}
