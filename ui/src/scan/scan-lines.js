// Reading the scanner's progress lines while a full scan runs, with no page: which launcher it
// is reading, the games it has found so far (shown until the report arrives), and which lines
// were written for a person running the script by hand.
import { fmtBytes, fmtInt, plural } from '../library/format.js';

const GIB = 1024 ** 3;

/** The scanner's section titles, in its order, with the launcher whose games follow each. */
export const SECTIONS = [
  { title: 'Steam', client: 'steam' },
  { title: 'Epic Games', client: 'epic' },
  { title: 'GOG Galaxy', client: 'gog' },
  { title: 'Ubisoft Connect', client: 'ubisoft' },
  { title: 'EA app / Origin', client: 'ea' },
  { title: 'Battle.net', client: 'battlenet' },
  { title: 'Xbox / Game Pass', client: 'xbox' },
  { title: 'Rockstar', client: 'rockstar' },
  { title: 'Riot', client: 'riot' },
  { title: 'Amazon Games, itch', client: 'amazon' },
  // A Linux machine's launchers, as the host's own scan names them.
  { title: 'Heroic', client: 'heroic' },
  { title: 'Lutris', client: 'lutris' },
  { title: 'itch', client: 'itch' },
  { title: 'Flatpak', client: 'flatpak' },
  // Uninstall entries belong to whichever launcher the report files them under; until it
  // arrives they are nobody's.
  { title: 'Windows uninstall entries', client: 'other' },
  { title: 'Leftovers', client: null },
];

const BY_TITLE = new Map(SECTIONS.map((s) => [s.title.toLowerCase(), s]));

// "  {size,10}  {name}   [{from}]", the size in GiB with one decimal and the user's grouping.
const FOUND = /^\s*([\d.,\s\u00a0\u202f']+?)\s?GB {2}(.+?) {3}\[(.*)\]\s*$/;

// Lines for a person who ran the script by hand: the summary and where the file went. The
// app imports the report itself, so neither means anything to its user.
const FOR_A_PERSON = [/^Done: \d+ locations?, /, /^Saved to .+\. Import it in Stowly\.$/];

/**
 * One line, classified: a section title, a found game or leftover (size, name, from), a line
 * meant only for a person running the script by hand, or any other text.
 * @returns {{kind: 'section', title: string, client: string|null} | {kind: 'found', bytes: number,
 *   name: string, from: string} | {kind: 'person'} | {kind: 'other', text: string} | null}
 */
export function readScanLine(payload) {
  const line = String(payload ?? '').trim();
  if (!line) return null;
  const section = BY_TITLE.get(line.toLowerCase());
  if (section) return { kind: 'section', title: section.title, client: section.client };
  if (FOR_A_PERSON.some((re) => re.test(line))) return { kind: 'person' };
  const m = FOUND.exec(String(payload));
  if (m) {
    // One decimal always: every other mark is grouping, whatever the user's locale uses.
    const tenths = Number(m[1].replace(/\D/g, ''));
    return { kind: 'found', bytes: Math.round((tenths / 10) * GIB), name: m[2].trim(), from: m[3] };
  }
  return { kind: 'other', text: line };
}

/**
 * What a running scan has shown so far. `games` are the provisional entries, by launcher, in the
 * order found; `leftovers` counts what the leftovers section listed.
 */
export function newScanView() {
  return {
    section: '',
    client: /** @type {string|null} */ (null),
    games: /** @type {{client: string, name: string, bytes: number, from: string}[]} */ ([]),
    bytes: 0,
    leftovers: 0,
    leftoverBytes: 0,
    current: '',
  };
}

/**
 * Takes one line into the view; answers what changed ("section", "game", "leftover", "other")
 * or null for a line that changes nothing the user sees.
 * @param {ReturnType<typeof newScanView>} view
 */
export function takeLine(view, payload) {
  const r = readScanLine(payload);
  if (!r || r.kind === 'person') return null;
  if (r.kind === 'section') {
    view.section = r.title;
    view.client = r.client;
    view.current = readingText(view);
    return 'section';
  }
  if (r.kind === 'other') {
    view.current = r.text;
    return 'other';
  }
  if (view.section === 'Leftovers') {
    view.leftovers++;
    view.leftoverBytes += r.bytes;
    view.current = readingText(view);
    return 'leftover';
  }
  const client = view.client === 'amazon' && /^itch\b/i.test(r.from) ? 'itch' : (view.client ?? 'other');
  view.games.push({ client, name: r.name, bytes: r.bytes, from: r.from });
  view.bytes += r.bytes;
  view.current = `${r.name} · ${fmtBytes(r.bytes)}`;
  return 'game';
}

/** "Reading Steam · 3 games, 28.4 GB so far", the stage line of a running first scan. */
export function readingText(view) {
  const n = view.games.length;
  const where = view.section === 'Leftovers' ? 'Looking for leftovers' : `Reading ${view.section || 'the launchers'}`;
  return `${where} · ${fmtInt(n)} ${plural(n, 'game')}, ${fmtBytes(view.bytes)} so far`;
}

/**
 * The closing summary of a first scan, from what the library holds after the import: games and
 * launchers, the declared install folders missing on disk and the leftovers worth a look.
 * @param {{games: {client: string, bytes?: number}[], roots: {exists?: boolean}[],
 *   leftovers: {bytes?: number}[]}} found
 */
export function firstScanSummary({ games, roots, leftovers }) {
  const n = games.length;
  const launchers = new Set(games.map((g) => g.client)).size;
  const bytes = games.reduce((s, g) => s + (Number(g.bytes) || 0), 0);
  const parts = [
    `Found ${fmtInt(n)} ${plural(n, 'game')} from ${fmtInt(launchers)} ${plural(launchers, 'launcher')}, ${fmtBytes(bytes)}.`,
  ];
  const missing = roots.filter((r) => r?.exists === false).length;
  if (missing) {
    parts.push(
      `${fmtInt(missing)} install ${plural(missing, 'folder')} a launcher declares ${missing === 1 ? 'is' : 'are'} missing on disk.`,
    );
  }
  if (leftovers.length) {
    const size = leftovers.reduce((s, l) => s + (Number(l?.bytes) || 0), 0);
    parts.push(
      `${fmtInt(leftovers.length)} ${plural(leftovers.length, 'leftover')} (${fmtBytes(size)}) worth a look on the Reclaim page.`,
    );
  }
  return parts.join(' ');
}
