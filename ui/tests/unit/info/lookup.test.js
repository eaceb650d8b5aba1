// The web lookups against stand-in fetches serving the services' fixture answers.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { getJson, isRateLimit, USER_AGENT } from '../../../src/info/get-json.js';
import { pickSearchMatch, steamDetails, steamSearch } from '../../../src/info/lookup-steam.js';
import { genreLabel, releaseOf, wikidataLookup } from '../../../src/info/lookup-wikidata.js';
import { APP_1002, APP_1010_MUSIC, WD_ENTITIES, WD_LABELS, WD_SEARCH } from '../../fixtures/web-answers.mjs';

/** A fetch answering by the first route whose text occurs in the URL; records every request. */
function webStandIn(routes) {
  const seen = [];
  const fetcher = async (url, init) => {
    seen.push({ url, init });
    const hit = routes.find(([part]) => url.includes(part));
    if (!hit) throw 'refused';
    const [, answer] = hit;
    return typeof answer === 'function' ? answer(url) : { status: 200, headers: {}, body: JSON.stringify(answer) };
  };
  return { fetcher, seen };
}

test('getJson: GET with the two headers; 429 is a rate limit, other statuses and bad bodies are errors', async () => {
  const ok = webStandIn([['/ok', { a: 1 }]]);
  assert.deepEqual(await getJson('https://x/ok', ok.fetcher), { a: 1 });
  assert.deepEqual(ok.seen[0].init, {
    method: 'GET',
    headers: { Accept: 'application/json', 'User-Agent': USER_AGENT },
  });
  assert.equal(USER_AGENT, 'Stowly/1.0 (desktop app; game metadata lookup)');

  const cases = [
    [{ status: 429, body: '' }, (e) => isRateLimit(e) && e.message === 'rate limited'],
    [{ status: 503, body: '{}' }, (e) => !isRateLimit(e) && e.message === 'HTTP 503 for https://x/y'],
    [{ status: 302, body: '{}' }, (e) => e.message === 'HTTP 302 for https://x/y'],
    [{ status: 200, body: '<html>' }, (e) => e instanceof SyntaxError],
  ];
  for (const [res, check] of cases) {
    await assert.rejects(
      getJson('https://x/y', async () => res),
      check,
      String(res.status),
    );
  }
  // A refused URL rejects with the host's plain text, which is not a rate limit.
  await assert.rejects(getJson('https://x/z', webStandIn([]).fetcher), (e) => e === 'refused' && !isRateLimit(e));
});

test('store search: exact match of the comparison form first, then a close one within 12 characters', () => {
  const entries = (...names) => names.map((name, i) => ({ appid: i + 1, name }));
  const cases = [
    // Edition words never prevent an exact match, and an exact match beats an earlier close one.
    [
      entries('Witcher 3 Wild Hunt Blood and Wine', 'The Witcher® 3: Wild Hunt – Game of the Year Edition'),
      'The Witcher 3: Wild Hunt',
      2,
    ],
    // The entry is the wanted name followed by further words, 10 characters longer.
    [entries('The Witcher 3: Wild Hunt'), 'Witcher 3', 1],
    // The wanted name is the entry's followed by further words.
    [entries('Witcher 3'), 'The Witcher 3: Wild Hunt', 1],
    // Exactly 12 characters longer still matches, 13 does not.
    [entries('portal abcdefghijk'), 'Portal', 1],
    [entries('portal abcdefghijkl'), 'Portal', undefined],
    // A common prefix without a word boundary is no match.
    [entries('Portalis'), 'Portal', undefined],
    [[], 'Portal', undefined],
    [{ not: 'a list' }, 'Portal', undefined],
    // A name that is nothing but edition words matches nothing.
    [entries('Deluxe Edition'), 'The Deluxe Edition', undefined],
  ];
  for (const [list, name, want] of cases)
    assert.equal(pickSearchMatch(list, name), want, `${name} in ${JSON.stringify(list)}`);
});

test('store search: a close match must agree in sequel numbers and edition words', () => {
  const one = (entry, name) => pickSearchMatch([{ appid: 7, name: entry }], name);
  // [wanted name, store entry, accepted]
  const pairs = [
    ['Dark Souls III', 'DARK SOULS: REMASTERED', false],
    ['Dark Souls', 'DARK SOULS II', false],
    ['Fallout 4', 'Fallout', false],
    ['Fallout', 'Fallout 4', false],
    ['Portal', 'Portal 2', false],
    ['Civilization VI', 'Civilization V Gold', false],
    ['Grand Theft Auto V', 'Grand Theft Auto IV Complete', false],
    ['Mafia', 'Mafia Definitive Collection', false],
    ['Lantern Keep', 'Lantern Keep Remastered Trilogy', false],
    // Edition words never stand in the way of an exact match.
    ['Age of Empires II', 'Age of Empires II Definitive Edition', true],
    // The published examples: close by a longer name, exact once edition words are gone.
    ['Witcher 3', 'The Witcher 3: Wild Hunt', true],
    ['The Witcher 3: Wild Hunt', 'Witcher 3', true],
    ['The Witcher 3: Wild Hunt', 'The Witcher® 3: Wild Hunt – Game of the Year Edition', true],
    ['Final Fantasy 7', 'FINAL FANTASY VII REMAKE', true],
    ['Final Fantasy 7', 'FINAL FANTASY VIII REMASTERED', false],
    ['Half-Life 2', 'Half-Life 2: Episode One', true],
    ['Deluxe Racer Deluxe', 'Deluxe Racer Deluxe Edition Soundtrack', true],
  ];
  for (const [name, entry, ok] of pairs) assert.equal(one(entry, name), ok ? 7 : undefined, `${name} ~ ${entry}`);
});

test('store details: a game becomes a Steam record; other app types and failures give none', async () => {
  const web = webStandIn([
    ['appids=1002', APP_1002],
    ['appids=1010', APP_1010_MUSIC],
    ['appids=7', { 7: { success: false } }],
    ['SearchApps/Orbit%20Racer%2010', [{ appid: 2010, name: 'Orbit Racer X' }]],
  ]);
  const rec = await steamDetails('1002', web.fetcher);
  assert.equal(
    web.seen[0].url,
    'https://store.steampowered.com/api/appdetails?appids=1002&l=en&filters=basic,genres,categories,developers,publishers,release_date,metacritic',
  );
  assert.deepEqual(
    { ...rec, fetchedAt: typeof rec.fetchedAt },
    {
      source: 'steam',
      url: 'https://store.steampowered.com/app/1002/',
      steamAppId: '1002',
      name: 'Orbit Racer 2',
      genres: ['Racing', 'Action'],
      tags: ['Cat 1', 'Cat 2', 'Cat 3', 'Cat 4', 'Cat 5', 'Cat 6', 'Cat 7', 'Cat 8'],
      developers: ['Orbit Works'],
      publishers: ['Orb Pub'],
      released: 'Mar 3, 2021',
      short: 'Fast racing in orbit.',
      header: 'https://cdn.example/apps/1002/header.jpg',
      score: 74,
      fetchedAt: 'string',
    },
  );
  assert.equal(await steamDetails('1010', web.fetcher), undefined);
  assert.equal(await steamDetails('7', web.fetcher), undefined);
  const bare = await steamDetails(
    '9',
    webStandIn([['appids=9', { 9: { success: true, data: { name: 'Bare' } } }]]).fetcher,
  );
  assert.deepEqual(
    [bare.genres, bare.tags, bare.developers, bare.released, bare.score, bare.header],
    [[], [], [], null, null, null],
  );
  assert.equal(await steamSearch('Orbit Racer 10', web.fetcher), '2010');
  assert.equal(web.seen.at(-1).url, 'https://steamcommunity.com/actions/SearchApps/Orbit%20Racer%2010');
});

test('Wikidata dates and genre labels', () => {
  const dates = [
    ['+2015-05-21T00:00:00Z', '2015-05-21'],
    ['+2015-05-00T00:00:00Z', '2015-05'],
    ['+2015-00-00T00:00:00Z', '2015'],
    ['+2010-10-00T00:00:00Z', '2010-10'],
    [undefined, null],
  ];
  for (const [time, want] of dates) assert.equal(releaseOf(time), want, String(time));
  const genres = [
    ['action-adventure game', 'Action-Adventure'],
    ['role-playing video game', 'Role-Playing'],
    ['first-person shooter', 'First-Person Shooter'],
    ['Puzzle Video Game', 'Puzzle'],
    ['game', 'Game'],
  ];
  for (const [label, want] of genres) assert.equal(genreLabel(label), want, label);
});

test('Wikidata lookup: the first game entity, labels fetched once, unlabelled items under their id', async () => {
  const web = webStandIn([
    ['wbsearchentities', WD_SEARCH],
    ['props=labels&', WD_LABELS],
    ['props=claims', WD_ENTITIES],
  ]);
  const rec = await wikidataLookup('Lantern Keep', web.fetcher);
  assert.deepEqual(
    { ...rec, fetchedAt: typeof rec.fetchedAt },
    {
      source: 'wikidata',
      url: 'https://www.wikidata.org/wiki/Q200',
      name: 'Lantern Keep',
      genres: ['Action-Adventure', 'Role-Playing', 'Q3'],
      tags: [],
      developers: ['Lantern Works'],
      publishers: ['Lantern Works', 'Keep Publishing'],
      released: '2015-05',
      short: '2015 puzzle video game',
      header: null,
      score: null,
      fetchedAt: 'string',
    },
  );
  const urls = web.seen.map((s) => new URL(s.url));
  assert.deepEqual(
    urls.map((u) => [u.pathname, u.searchParams.get('action'), u.searchParams.get('ids'), u.searchParams.get('props')]),
    [
      ['/w/api.php', 'wbsearchentities', null, null],
      ['/w/api.php', 'wbgetentities', 'Q100|Q200', 'claims|labels|descriptions'],
      ['/w/api.php', 'wbgetentities', 'Q1|Q2|Q3|Q10|Q11', 'labels'],
    ],
  );
  assert.deepEqual(Object.fromEntries([...urls[0].searchParams].filter(([k]) => k !== 'search')), {
    action: 'wbsearchentities',
    language: 'en',
    type: 'item',
    limit: '6',
    format: 'json',
    origin: '*',
  });
  assert.equal(urls[0].searchParams.get('search'), 'Lantern Keep');

  const noGame = webStandIn([
    ['wbsearchentities', WD_SEARCH],
    ['props=claims', { entities: { Q100: WD_ENTITIES.entities.Q100 } }],
  ]);
  assert.equal(await wikidataLookup('Lantern Keep', noGame.fetcher), undefined);
  const nothing = webStandIn([['wbsearchentities', { search: [] }]]);
  assert.equal(await wikidataLookup('Nothing', nothing.fetcher), undefined);
  assert.equal(nothing.seen.length, 1);
});

test('Wikidata lookup asks for the labels of the first 50 items only', async () => {
  const claim = (id) => ({ mainsnak: { datavalue: { value: { id } } } });
  const genreIds = Array.from({ length: 60 }, (_, i) => `Q${1000 + i}`);
  const entity = { id: 'Q5', labels: {}, claims: { P31: [claim('Q7889')], P136: genreIds.map(claim) } };
  const web = webStandIn([
    ['wbsearchentities', { search: [{ id: 'Q5' }] }],
    [
      'props=labels&',
      (url) => {
        const ids = new URL(url).searchParams.get('ids').split('|');
        return {
          status: 200,
          body: JSON.stringify({
            entities: Object.fromEntries(ids.map((id) => [id, { id, labels: { en: { value: `g${id}` } } }])),
          }),
        };
      },
    ],
    ['props=claims', { entities: { Q5: entity } }],
  ]);
  const rec = await wikidataLookup('Fifty', web.fetcher);
  assert.equal(new URL(web.seen[2].url).searchParams.get('ids').split('|').length, 50);
  assert.equal(rec.genres.length, 50);
  // Without an English label the item takes the searched name.
  assert.equal(rec.name, 'Fifty');
});
