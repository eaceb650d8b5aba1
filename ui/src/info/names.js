// Name forms used to match a game's folder name against store and encyclopedia entries.

const ROMAN = { ii: '2', iii: '3', iv: '4', v: '5', vi: '6', vii: '7', viii: '8', ix: '9', x: '10' };

const DROP = [
  'the',
  'game of the year',
  'goty',
  'deluxe',
  'ultimate',
  'definitive',
  'complete',
  'gold',
  'standard',
  'digital',
  'edition',
  'remastered',
  'enhanced',
  'directors cut',
  "director's cut",
  'hd',
  'open beta',
  'beta',
  'playtest',
  'and',
];

// Longer phrases go first: dropping "the" before "game of the year" would leave "game of year"
// behind, and "beta" before "open beta" would leave "open".
const DROP_RE = new RegExp(`\\b(?:${[...DROP].sort((a, b) => b.length - a.length).join('|')})\\b`, 'g');
const ROMAN_RE = new RegExp(`(?<![\\p{L}\\p{N}])(?:${Object.keys(ROMAN).join('|')})(?![\\p{L}\\p{N}])`, 'gu');

/** The comparison form: lower case, marks, edition words and punctuation gone, numerals as digits. */
export function normName(name) {
  return String(name ?? '')
    .toLowerCase()
    .replace(/[™®©]/g, '')
    .replace(/&/g, ' and ')
    .replace(DROP_RE, ' ')
    .replace(/[^\p{L}\p{N}]+/gu, ' ')
    .trim()
    .replace(ROMAN_RE, (r) => ROMAN[r])
    .replace(/\s+/g, ' ');
}

// The drop list's words that make an edition another product; "the" and "and" join titles, and
// "standard", "digital" and "edition" name no edition by themselves. Spellings of one edition
// count as one.
const NOT_EDITION = new Set(['the', 'and', 'standard', 'digital', 'edition']);
const EDITION_OF = { 'game of the year': 'goty', "director's cut": 'directors cut', 'open beta': 'beta' };
const EDITION_RE = new RegExp(
  `\\b(?:${DROP.filter((w) => !NOT_EDITION.has(w))
    .sort((a, b) => b.length - a.length)
    .join('|')})\\b`,
  'g',
);

/** The edition words of a name, such as "remastered" or "goty", as a sorted list. */
export function editionWords(name) {
  const found =
    String(name ?? '')
      .toLowerCase()
      .replace(/[™®©]/g, '')
      .match(EDITION_RE) ?? [];
  return [...new Set(found.map((w) => EDITION_OF[w] ?? w))].sort();
}

/** The numbers of a name (sequel digits, and Roman numerals as digits), in order. */
export const sequelNumbers = (name) =>
  normName(name)
    .split(' ')
    .filter((w) => /^\d+$/.test(w));

/**
 * Whether two names can be the same game despite one being longer: a sequel or an edition
 * is another game, so their numbers and their edition words must agree.
 */
export function sameGameKind(a, b) {
  const same = (x, y) => x.length === y.length && x.every((v, i) => v === y[i]);
  return same(sequelNumbers(a), sequelNumbers(b)) && same(editionWords(a), editionWords(b));
}

/** The names to search for, in order: the name, its spaced form, and that form without a suffix. */
export function nameVariants(name) {
  const raw = String(name ?? '');
  const out = [raw];
  const spaced = raw
    .replace(/[™®©]/g, ' ')
    .replace(/[_.]+/g, ' ')
    .replace(/([a-z])(?=[A-Z][a-z])/g, '$1 ')
    .replace(/([A-Za-z])(?=[0-9])/g, '$1 ')
    .replace(/([0-9])(?=[A-Za-z])/g, '$1 ')
    .replace(/\s+/g, ' ')
    .trim();
  if (spaced !== raw) out.push(spaced);
  const bare = spaced.replace(/\s*[-:(].*$/s, '').trim();
  if (bare.length > 3 && !out.includes(bare)) out.push(bare);
  return out;
}

/** One or two characters for a cover without a picture: "Half-Life 2" → "HL", "Portal" → "PO". */
export function initials(name) {
  const words = String(name || '?')
    .replace(/[^\p{L}\p{N} ]/gu, ' ')
    .trim()
    .split(/\s+/)
    .filter(Boolean);
  if (!words.length) return '?';
  const text = words.length > 1 ? [...words[0]][0] + [...words[1]][0] : [...words[0]].slice(0, 2).join('');
  return text.toUpperCase();
}
