// Wikidata: the fallback for games the Steam store does not know.
import { now } from '../shell/clock.js';
import { WIKIDATA_ORIGIN } from '../config.js';
import { getJson } from './get-json.js';

/** Classes whose instances are games: video game, and its common kinds. */
export const GAME_CLASSES = new Set(['Q7889', 'Q209163', 'Q865493', 'Q1755420', 'Q21125433']);
const MAX_LABELS = 50;

const api = (query) => `${WIKIDATA_ORIGIN}/w/api.php?${query}&format=json&origin=*`;

const claimsOf = (entity, prop) => (Array.isArray(entity?.claims?.[prop]) ? entity.claims[prop] : []);
const valueOf = (claim) => claim?.mainsnak?.datavalue?.value;
const itemIds = (entity, prop) =>
  claimsOf(entity, prop)
    .map((c) => valueOf(c)?.id)
    .filter((id) => typeof id === 'string' && id !== '');
const enText = (field) => (typeof field?.en?.value === 'string' ? field.en.value : null);

export const isGame = (entity) => itemIds(entity, 'P31').some((id) => GAME_CLASSES.has(id));

/** "action-adventure game" → "Action-Adventure"; "role-playing video game" → "Role-Playing". */
export function genreLabel(label) {
  return String(label)
    .replace(/ (?:video )?game$/i, '')
    .replace(/\b[a-z]/g, (c) => c.toUpperCase());
}

/** A Wikidata time ("+2015-05-00T00:00:00Z") as year-month-day, year-month or the year alone. */
export function releaseOf(time) {
  if (typeof time !== 'string' || time.length < 11) return null;
  return time.slice(1, 11).split('-00').join('');
}

export async function wikidataLookup(name, fetcher) {
  const search = await getJson(
    api(`action=wbsearchentities&search=${encodeURIComponent(name)}&language=en&type=item&limit=6`),
    fetcher,
  );
  const ids = (Array.isArray(search?.search) ? search.search : [])
    .map((s) => s?.id)
    .filter((id) => typeof id === 'string');
  if (!ids.length) return undefined;
  const full = await getJson(
    api(
      `action=wbgetentities&ids=${ids.map(encodeURIComponent).join('|')}&props=claims|labels|descriptions&languages=en`,
    ),
    fetcher,
  );
  const entity = Object.values(full?.entities ?? {}).find(isGame);
  if (!entity) return undefined;

  const genreIds = itemIds(entity, 'P136');
  const devIds = itemIds(entity, 'P178');
  const pubIds = itemIds(entity, 'P123');
  const wanted = [...new Set([...genreIds, ...devIds, ...pubIds])].slice(0, MAX_LABELS);
  const labels = new Map();
  if (wanted.length) {
    const answer = await getJson(
      api(`action=wbgetentities&ids=${wanted.map(encodeURIComponent).join('|')}&props=labels&languages=en`),
      fetcher,
    );
    for (const id of wanted) {
      const e = answer?.entities?.[id];
      if (e) labels.set(id, enText(e.labels) ?? id);
    }
  }
  const labelled = (list) => list.filter((id) => labels.has(id)).map((id) => labels.get(id));
  const id = String(entity.id ?? '');
  return {
    source: 'wikidata',
    url: `${WIKIDATA_ORIGIN}/wiki/${encodeURIComponent(id)}`,
    name: enText(entity.labels) ?? String(name),
    genres: labelled(genreIds).map(genreLabel),
    tags: [],
    developers: labelled(devIds),
    publishers: labelled(pubIds),
    released: releaseOf(valueOf(claimsOf(entity, 'P577')[0])?.time),
    short: enText(entity.descriptions),
    header: null,
    score: null,
    fetchedAt: new Date(now()).toISOString(),
  };
}
