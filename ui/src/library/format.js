// Formatting shared by every panel. `esc` is the one gate between library text and markup.

const UNITS = ['B', 'KB', 'MB', 'GB', 'TB'];

/** Size text in multiples of 1024, e.g. 1536 → "1.50 KB". */
export function fmtBytes(n, decimals) {
  let v = Number(n);
  if (!v || Number.isNaN(v)) return '0 B';
  let u = 0;
  while (Math.abs(v) >= 1024 && u < UNITS.length - 1) {
    v /= 1024;
    u++;
  }
  const d = decimals ?? (Math.abs(v) >= 100 ? 0 : Math.abs(v) >= 10 ? 1 : 2);
  return `${v.toFixed(d)} ${UNITS[u]}`;
}

/** The size text split into its number and unit, for big figures with a small unit. */
export function fmtBytesParts(n) {
  const [num, unit] = fmtBytes(n).split(' ');
  return { n: num, u: unit };
}

/**
 * A value built on its first use and kept. Formatters and collators are made this way: building
 * one per call costs more than formatting thousands of values, and building each at load would
 * put every one of them on the start's path, though the first screen needs few.
 * @template T
 * @param {() => T} make
 * @returns {() => T}
 */
export function onFirstUse(make) {
  let made;
  let done = false;
  return () => {
    if (!done) {
      made = make();
      done = true;
    }
    return made;
  };
}

const intFormat = onFirstUse(() => new Intl.NumberFormat());
const dateFormat = onFirstUse(
  () => new Intl.DateTimeFormat(undefined, { year: 'numeric', month: 'short', day: 'numeric' }),
);
/** The order of names and paths as the user's language sorts them. */
export const textOrder = onFirstUse(() => new Intl.Collator());

export const fmtInt = (n) => intFormat().format(Number(n) || 0);

export function fmtDate(iso) {
  if (!iso) return '—';
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? '—' : dateFormat().format(d);
}

const ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

export const esc = (v) => (v == null ? '' : String(v).replace(/[&<>"']/g, (c) => ESCAPES[c]));

/** "game" → "games" unless the count is exactly 1. */
export const plural = (n, word) => (n === 1 ? word : `${word}s`);
