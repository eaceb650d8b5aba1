// One stacked bar per drive: game bytes by client, set against the drive's capacity when known.
import { emptyViz, totalsBy } from './by-client.js';
import { clientColor, clientName } from '../library/clients.js';
import { $ } from '../shell/dom.js';
import { esc, fmtBytes } from '../library/format.js';
import { diskShares, driveInfo, driveLabel, isRemovable, REMOVABLE_WORD, ui } from '../library/library.js';

/** The drive's capacity record when it reports a non-zero total. */
export function capacityOf(drive) {
  const info = driveInfo(drive);
  return info && Number(info.total) ? info : null;
}

/**
 * Figures per drive. With capacity: used = total − free (never below 0), "other" is used space
 * that is not games, and free is what remains of the total; a drive reporting more free space
 * than its total therefore shows no used or other space at all.
 */
export function driveRows(shown) {
  const games = diskShares(shown, ui.driveFilter);
  return totalsBy(games, (g) => g.drive).map((d) => {
    const parts = totalsBy(
      games.filter((g) => g.drive === d.key),
      (g) => g.client,
    );
    const cap = capacityOf(d.key);
    if (!cap) return { drive: d.key, bytes: d.bytes, parts, cap: null };
    const total = Number(cap.total);
    const used = Math.max(0, total - (Number(cap.free) || 0));
    return {
      drive: d.key,
      bytes: d.bytes,
      parts,
      cap: { total, used, other: Math.max(0, used - d.bytes), free: Math.max(0, total - used) },
    };
  });
}

/**
 * "D: 30.7 GB", "SDCARD: 30.7 GB": a drive name already ends in its colon, a share's path or a
 * mount point's label does not.
 */
export const onDrive = (drive, text) => {
  const name = driveLabel(drive);
  return `${name}${name.endsWith(':') ? '' : ':'} ${text}`;
};

/** A drive's name in a panel: its label or mount point, and a removable card marked as one. */
export const driveHtml = (drive, cls = 'mono') =>
  `<span class="${cls}">${esc(driveLabel(drive))}`
  + (isRemovable(drive) ? ` <span class="rmv" title="A removable card or drive">${REMOVABLE_WORD}</span>` : '')
  + '</span>';

const seg = (bytes, style, title) =>
  bytes > 0 ? `<i style="flex-grow:${bytes};${style}" title="${esc(title)}"></i>` : '';

export function byDriveHtml(games) {
  const rows = driveRows(games);
  const anyCap = rows.some((r) => r.cap);
  const head = {
    legend: anyCap,
    sub: anyCap ? "Games stacked by client, against each drive's capacity" : 'Stacked by client',
  };
  if (!rows.length) return { ...head, rows: emptyViz() };
  const ref = rows[0].bytes || 1;
  const html = rows
    .map((r) => {
      const clientSegs = r.parts
        .map((p) =>
          seg(
            p.bytes,
            `background:${clientColor(p.key)}`,
            `${clientName(p.key)} on ${onDrive(r.drive, fmtBytes(p.bytes))}`,
          ),
        )
        .join('');
      const name = driveHtml(r.drive, 'bname mono');
      if (!r.cap) {
        return (
          `<div class="brow" title="${esc(onDrive(r.drive, fmtBytes(r.bytes)))}">${name}`
          + `<span class="track"><span class="stack" style="width:${((r.bytes / ref) * 100).toFixed(1)}%">${clientSegs}</span></span>`
          + `<span class="bval">${esc(fmtBytes(r.bytes))}</span></div>`
        );
      }
      const { total, used, other, free } = r.cap;
      return (
        `<div class="brow cap" title="${esc(onDrive(r.drive, `${fmtBytes(r.bytes)} in games, ${fmtBytes(used)} used of ${fmtBytes(total)}`))}">${name}`
        + `<span class="track"><span class="stack" style="width:100%">${clientSegs}`
        + seg(other, '', `Other data ${fmtBytes(other)}`).replace('<i ', '<i class="other" ')
        + seg(free, '', `Free ${fmtBytes(free)}`).replace('<i ', '<i class="free" ')
        + '</span></span>'
        + `<span class="bval">${esc(fmtBytes(r.bytes))} games<small>${esc(fmtBytes(used))} of ${esc(fmtBytes(total))} used</small></span></div>`
      );
    })
    .join('');
  return { ...head, rows: html };
}

export function renderByDrive(games) {
  const { rows, sub, legend } = byDriveHtml(games);
  $('#byDrive').innerHTML = rows;
  $('#driveSub').textContent = sub;
  $('#driveLegend').hidden = !legend;
}
