// Name forms used to match a game's folder name against store and encyclopedia entries.

const ROMAN = { ii: '2', iii: '3', iv: '4', v: '5', vi: '6', vii: '7', viii: '8', ix: '9', x: '10' };

const DROP = ['the', 'game of the year', 'goty', 'deluxe', 'ultimate', 'definitive', 'complete', 'gold',
  'standard', 'digital', 'edition', 'remastered', 'enhanced', 'directors cut', "director's cut", 'hd',
  'open beta', 'beta', 'playtest', 'and'];

// Longer phrases go first: dropping "the" before "game of the year" would leave "game of year"
// behind, and "beta" before "open beta" would leave "open".
const DROP_RE = new RegExp(
  `\\b(?:${[...DROP].sort((a, b) => b.length - a.length).join('|')})\\b`,
  'g',
);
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
  const words = String(name || '?').replace(/[^\p{L}\p{N} ]/gu, ' ').trim().split(/\s+/).filter(Boolean);
  if (!words.length) return '?';
  const text = words.length > 1 ? [...words[0]][0] + [...words[1]][0] : [...words[0]].slice(0, 2).join('');
  return text.toUpperCase();
}
