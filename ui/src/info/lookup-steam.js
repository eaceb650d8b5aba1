// The Steam store: finding an app id by name and turning its store entry into a GameInfo.
import { COMMUNITY_ORIGIN, STORE_ORIGIN } from '../config.js';
import { getJson } from './get-json.js';
import { normName, sameGameKind } from './names.js';
import { now } from '../shell/clock.js';

const DETAIL_FILTERS = 'basic,genres,categories,developers,publishers,release_date,metacritic';
/** How much longer or shorter than the wanted name a "starts with" match may be. */
export const CLOSE_LENGTH = 12;

const isClose = (a, want) =>
  (a.startsWith(`${want} `) || want.startsWith(`${a} `)) && Math.abs(a.length - want.length) <= CLOSE_LENGTH;

/** Picks the app id from a search answer: an exact match of the comparison form, else a close one. */
export function pickSearchMatch(entries, name) {
  if (!Array.isArray(entries) || !entries.length) return undefined;
  const want = normName(name);
  // A name made only of edition words and marks compares equal to every such entry.
  if (!want) return undefined;
  const named = entries.filter((e) => e && typeof e === 'object').map((e) => ({ e, a: normName(e.name) }));
  // A close match must be the same game, not a sequel of it or another edition.
  const hit = named.find((x) => x.a === want) ?? named.find((x) => isClose(x.a, want) && sameGameKind(x.e.name, name));
  return hit?.e.appid ?? undefined;
}

export async function steamSearch(name, fetcher) {
  const list = await getJson(`${COMMUNITY_ORIGIN}/actions/SearchApps/${encodeURIComponent(name)}`, fetcher);
  const id = pickSearchMatch(list, name);
  return id == null || id === '' ? undefined : String(id);
}

const descriptions = (list) =>
  (Array.isArray(list) ? list : []).map((x) => x?.description).filter((d) => typeof d === 'string' && d !== '');
const texts = (list) => (Array.isArray(list) ? list.filter((x) => typeof x === 'string') : []);
const textOrNull = (v) => (typeof v === 'string' && v !== '' ? v : null);

/** The store's `data` object as a GameInfo record. */
export function steamMeta(data, appId) {
  const score = Number(data?.metacritic?.score);
  return {
    source: 'steam',
    url: `${STORE_ORIGIN}/app/${encodeURIComponent(appId)}/`,
    steamAppId: String(appId),
    name: textOrNull(data?.name),
    genres: descriptions(data?.genres),
    tags: descriptions(data?.categories).slice(0, 8),
    developers: texts(data?.developers),
    publishers: texts(data?.publishers),
    released: textOrNull(data?.release_date?.date),
    short: textOrNull(data?.short_description),
    header: textOrNull(data?.header_image),
    score: data?.metacritic?.score != null && Number.isFinite(score) ? score : null,
    fetchedAt: new Date(now()).toISOString(),
  };
}

export async function steamDetails(appId, fetcher) {
  const id = String(appId);
  const answer = await getJson(
    `${STORE_ORIGIN}/api/appdetails?appids=${encodeURIComponent(id)}&l=en&filters=${DETAIL_FILTERS}`,
    fetcher,
  );
  const entry = answer?.[id];
  if (!entry || !entry.success || !entry.data) return undefined;
  const type = entry.data.type;
  // Soundtracks, tools and videos share the store's id space; their pages describe no game.
  if (type != null && type !== 'game' && type !== 'dlc') return undefined;
  return steamMeta(entry.data, id);
}
