import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mergeImport, parseImport } from '../../../src/library/import-core.js';
import { defaultLibrary } from '../../../src/library/library.js';
import { dropLeftover, leftoversOf } from '../../../src/library/leftovers.js';
import {
  INCOMPLETE_REASON,
  LEFTOVER_REASONS,
  sameProduct,
  filterGroups,
  grownBy,
  headline,
  reclaimGroups,
  staleMonthsOf,
} from '../../../src/reclaim/reclaim-core.js';

const GB = 1024 ** 3;
const NOW = Date.parse('2026-07-15T12:00:00Z');
const DAY = 86400000;
const ago = (days) => new Date(NOW - days * DAY).toISOString();

const game = (name, path, extra = {}) => ({
  name,
  path,
  client: 'steam',
  bytes: 10 * GB,
  drive: path.slice(0, 2),
  ...extra,
});
const leftover = (path, kind, extra = {}) => ({
  client: 'steam',
  path,
  kind,
  bytes: GB,
  files: 3,
  from: '',
  scannedAt: 'x',
  ...extra,
});

const groupsOf = (games, leftovers = [], staleMonths = 6) => reclaimGroups({ games, leftovers, now: NOW, staleMonths });
const ids = (result, id) => result.groups.find((g) => g.id === id).entries.map((e) => e.path);

test('each leftover kind carries its reason, workshop content its own', () => {
  const cases = [
    [
      { kind: 'orphan', from: 'steamapps\\common' },
      'Steam has no record of this folder. It may hold saves, mods or a game installed another way.',
    ],
    [{ kind: 'download', from: 'steamapps\\downloading' }, 'Unfinished download'],
    [{ kind: 'download', from: 'itch downloads' }, 'Unfinished download'],
    [{ kind: 'cache', from: 'steamapps\\shadercache' }, 'Shader cache of a game no longer installed'],
    [{ kind: 'cache', from: 'steamapps\\workshop\\content' }, LEFTOVER_REASONS.workshop],
  ];
  for (const [extra, reason] of cases) {
    const r = groupsOf([], [leftover('D:\\L\\x', extra.kind, extra)]);
    assert.equal(r.groups[0].entries[0].reason, reason, JSON.stringify(extra));
  }
});

test('not played for a long time: the threshold in calendar months, games without a time never', () => {
  const cases = [
    // [days since played, months setting, listed]
    [150, 6, false],
    [200, 6, true],
    [800, 6, true],
    [200, 12, false],
    [400, 12, true],
    [100, 3, true],
    [80, 3, false],
    [null, 6, false],
  ];
  for (const [days, months, listed] of cases) {
    const g = game('G', 'D:\\G', days == null ? {} : { lastPlayed: ago(days) });
    assert.deepEqual(
      ids(groupsOf([g], [], months), 'stale'),
      listed ? ['D:\\G'] : [],
      `${days} days, ${months} months`,
    );
  }
  const list = groupsOf([
    game('Small', 'D:\\S', { bytes: GB, lastPlayed: ago(400) }),
    game('Big', 'D:\\B', { bytes: 40 * GB, lastPlayed: ago(300) }),
    game('Mid', 'D:\\M', { bytes: 5 * GB, lastPlayed: ago(900) }),
  ]);
  assert.deepEqual(ids(list, 'stale'), ['D:\\B', 'D:\\M', 'D:\\S'], 'largest first');
});

test('grown past the launcher size needs both 20 % and 1 GB more than declared', () => {
  const cases = [
    // [declared GB, measured GB, grown GB]
    [10, 11.9, 0],
    [10, 12, 2],
    [2, 2.9, 0],
    [2, 3, 1],
    [40, 47.9, 0],
    [40, 48, 8],
    [0, 50, 0],
    [undefined, 50, 0],
    [12, 10, 0],
  ];
  for (const [declared, measured, grown] of cases) {
    const g = game('G', 'D:\\G', {
      bytes: measured * GB,
      declaredBytes: declared === undefined ? undefined : declared * GB,
    });
    assert.equal(Math.round((grownBy(g) / GB) * 10) / 10, grown, `${declared} declared, ${measured} measured`);
    const entries = groupsOf([g]).groups.find((x) => x.id === 'grown').entries;
    // Only the growth is offered: the game itself stays installed.
    assert.deepEqual(
      entries.map((e) => Math.round((e.bytes / GB) * 10) / 10),
      grown ? [grown] : [],
    );
  }
});

test('installed twice keeps the copy played last, else the larger one, and lists the others', () => {
  const cases = [
    {
      games: [
        game('Hollow Knight', 'D:\\Steam\\Hollow Knight', { lastPlayed: ago(10) }),
        game('Hollow Knight', 'E:\\Epic\\HollowKnight', { client: 'epic', lastPlayed: ago(20) }),
      ],
      listed: ['E:\\Epic\\HollowKnight'],
      reason: 'Also installed through Steam: D:\\Steam\\Hollow Knight',
    },
    {
      games: [game('DOOM II', 'D:\\a', { bytes: 2 * GB }), game('Doom 2', 'E:\\b', { client: 'gog', bytes: 3 * GB })],
      listed: ['D:\\a'],
      reason: 'Also installed through GOG Galaxy: E:\\b',
    },
    // The same folder reached twice is one install, not two.
    { games: [game('Hades', 'D:\\Hades'), game('Hades', 'd:\\hades\\', { client: 'other' })], listed: [] },
    { games: [game('Hades', 'D:\\Hades'), game('Hades II', 'D:\\Hades II')], listed: [] },
  ];
  for (const c of cases) {
    const entries = groupsOf(c.games).groups.find((g) => g.id === 'twice').entries;
    assert.deepEqual(
      entries.map((e) => e.path),
      c.listed,
      JSON.stringify(c.games.map((g) => g.path)),
    );
    if (c.reason) assert.equal(entries[0].reason, c.reason);
  }
});

test('installed twice pairs only the same product: a name with its edition words and numbers', () => {
  const cases = [
    // [name A (Steam), name B (GOG), a pair]
    ['Hollow Knight', 'Hollow Knight', true],
    ['DOOM II', 'Doom 2', true],
    ['The Witcher® 3: Wild Hunt', 'Witcher 3 Wild Hunt', true],
    ['Grand Theft Auto V', 'Grand Theft Auto 5', true],
    ['Fallout 4 GOTY', 'Fallout 4 Game of the Year Edition', true],
    ['Divinity: Original Sin 2 Definitive Edition', 'Divinity Original Sin 2 - Definitive Edition', true],
    ['Heroes & Generals', 'Heroes and Generals', true],
    ['BioShock', 'BioShock Remastered', false],
    ['Age of Empires II HD', 'Age of Empires II: Definitive Edition', false],
    ['Age of Empires II', 'Age of Empires II HD', false],
    ['Palworld', 'Palworld Playtest', false],
    ['Deadlock', 'Deadlock Open Beta', false],
    ['Skyrim', 'Skyrim Special', false],
    ['Hades', 'Hades II', false],
    ['Half-Life', 'Half-Life 2', false],
    ['Final Fantasy VII', 'Final Fantasy VII Remake', false],
    ['Dark Souls', 'Dark Souls III', false],
    ['Mafia', 'Mafia: Definitive Edition', false],
  ];
  for (const [a, b, pair] of cases) {
    const games = [game(a, 'D:\\Steam\\A', { lastPlayed: ago(1) }), game(b, 'E:\\GOG\\B', { client: 'gog' })];
    assert.equal(sameProduct(games[0], games[1]), pair, `${a} / ${b}`);
    assert.deepEqual(ids(groupsOf(games), 'twice'), pair ? ['E:\\GOG\\B'] : [], `${a} / ${b}`);
  }
});

test("installed twice by store id: one title through two launchers, never one launcher's same app", () => {
  // The store lookup's app id for the GOG copy, named differently there.
  const ids2 = { 'E:\\GOG\\HK': '367520', 'E:\\GOG\\Other': '1' };
  const storeId = (g) => (g.client === 'steam' ? String(g.appId ?? '') : (ids2[g.path] ?? ''));
  const twiceOf = (games) =>
    reclaimGroups({ games, leftovers: [], now: NOW, staleMonths: 6, storeId })
      .groups.find((g) => g.id === 'twice')
      .entries.map((e) => [e.path, e.reason]);
  const steam = game('Hollow Knight', 'D:\\Steam\\Hollow Knight', { appId: '367520', lastPlayed: ago(1) });
  const cases = [
    {
      what: 'the same store id through two launchers',
      games: [steam, game('Hollow Knight: Voidheart', 'E:\\GOG\\HK', { client: 'gog' })],
      twice: [['E:\\GOG\\HK', 'Also installed through Steam: D:\\Steam\\Hollow Knight']],
    },
    {
      what: 'another store id',
      games: [steam, game('Hollow Knight: Voidheart', 'E:\\GOG\\Other', { client: 'gog' })],
      twice: [],
    },
    {
      what: 'one launcher, one app id, two folders',
      games: [steam, game('Hollow Knight', 'E:\\SteamLibrary\\Hollow Knight', { appId: '367520' })],
      twice: [],
    },
    {
      // Two Steam apps of one name (a game and its soundtrack, say) are not one app reached twice.
      what: 'one launcher, two app ids, one name',
      games: [steam, game('Hollow Knight', 'E:\\SteamLibrary\\HK2', { appId: '999' })],
      twice: [['E:\\SteamLibrary\\HK2', 'Also installed through Steam: D:\\Steam\\Hollow Knight']],
    },
  ];
  for (const c of cases) assert.deepEqual(twiceOf(c.games), c.twice, c.what);
});

test('a folder is counted once, in the first group that lists it, and the headline adds each once', () => {
  const games = [
    // Incomplete, grown, unplayed and installed twice at once; the copy played last is kept.
    game('Elden Ring', 'D:\\Steam\\ELDEN RING', { lastPlayed: ago(400), declaredBytes: 5 * GB, state: 'incomplete' }),
    game('ELDEN RING', 'E:\\Other\\Elden Ring', { client: 'epic', lastPlayed: ago(500), bytes: 8 * GB }),
    // Twice and incomplete: the unfinished copy goes as the second copy, the played one stays.
    game('CS2', 'E:\\CS2', { state: 'incomplete', bytes: 6 * GB }),
    game('CS2', 'D:\\CS2', { client: 'gog', bytes: 7 * GB, lastPlayed: ago(2) }),
    // Grown and unplayed: only the growth is offered, the unplayed group does not take it whole.
    game('Grown', 'D:\\Grown', { declaredBytes: 4 * GB, bytes: 6 * GB, lastPlayed: ago(900) }),
    game('Old', 'D:\\Old', { bytes: 4 * GB, lastPlayed: ago(900) }),
    game('Fresh', 'D:\\Fresh', { lastPlayed: ago(1) }),
  ];
  const leftovers = [
    leftover('D:\\Steam\\common\\Half-Life 2', 'orphan', { bytes: 3 * GB }),
    // A folder a game of the library lives in is not left over, nor one inside or around it.
    leftover('D:\\Fresh', 'orphan', { bytes: 9 * GB }),
    leftover('D:\\Fresh\\mods', 'orphan', { bytes: 9 * GB }),
    leftover('D:\\', 'orphan', { bytes: 99 * GB }),
  ];
  const r = groupsOf(games, leftovers);
  assert.deepEqual(
    r.groups.map((g) => g.id),
    ['leftovers', 'twice', 'incomplete', 'grown', 'stale'],
  );
  const seen = r.groups.flatMap((g) => g.entries.map((e) => e.key));
  assert.equal(new Set(seen).size, seen.length, `counted twice: ${seen}`);
  assert.deepEqual(ids(r, 'leftovers'), ['D:\\Steam\\common\\Half-Life 2']);
  assert.deepEqual(ids(r, 'twice'), ['E:\\Other\\Elden Ring', 'E:\\CS2']);
  assert.deepEqual(ids(r, 'incomplete'), ['D:\\Steam\\ELDEN RING']);
  assert.deepEqual(ids(r, 'grown'), ['D:\\Grown']);
  assert.deepEqual(ids(r, 'stale'), ['D:\\Old']);
  for (const g of r.groups)
    assert.equal(
      g.total,
      g.entries.reduce((n, e) => n + e.bytes, 0),
      g.id,
    );
  assert.equal(
    r.groups.reduce((n, g) => n + g.total, 0),
    (3 + 8 + 6 + 10 + 2 + 4) * GB,
  );
  // The headline counts only what a move frees: the leftovers, never the user's call.
  assert.equal(r.freeable, 3 * GB);
  assert.equal(headline(r.freeable), 'Up to 3.0 GB can be freed by moving leftovers');
});

test('incomplete installs come from the launcher state', () => {
  const r = groupsOf([game('A', 'D:\\A', { state: 'incomplete' }), game('B', 'D:\\B', { state: 'installed' })]);
  assert.deepEqual(
    r.groups.find((g) => g.id === 'incomplete').entries.map((e) => [e.path, e.reason]),
    [['D:\\A', INCOMPLETE_REASON]],
  );
});

test('filters keep matching entries and recompute every total', () => {
  const r = groupsOf(
    [game('A', 'C:\\A', { lastPlayed: ago(400) }), game('B', 'D:\\B', { lastPlayed: ago(400), client: 'gog' })],
    [leftover('C:\\L', 'download', { bytes: 2 * GB })],
  );
  const onC = filterGroups(r, (e) => e.drive === 'C:');
  assert.equal(onC.freeable, 2 * GB);
  assert.deepEqual(
    onC.groups.map((g) => g.total),
    [2 * GB, 0, 0, 0, 10 * GB],
  );
  const gog = filterGroups(r, (e) => e.client === 'gog');
  assert.equal(gog.freeable, 0);
  assert.deepEqual(
    gog.groups.map((g) => g.total),
    [0, 0, 0, 0, 10 * GB],
  );
});

test('headline figure', () => {
  for (const [bytes, text] of [
    [0, '0.0'],
    [0.05 * GB, '0.1'],
    [12.34 * GB, '12.3'],
    [99.94 * GB, '99.9'],
    [412.6 * GB, '413'],
  ]) {
    assert.equal(headline(bytes), `Up to ${text} GB can be freed by moving leftovers`);
  }
});

test('the threshold setting falls back to six months for anything but a choice', () => {
  for (const [reclaim, months] of [
    [undefined, 6],
    [{ staleMonths: 12 }, 12],
    [{ staleMonths: 7 }, 6],
    ['x', 6],
    [{ staleMonths: '3' }, 3],
  ]) {
    assert.equal(staleMonthsOf({ reclaim }), months, JSON.stringify(reclaim));
  }
});

const report = (extra) =>
  JSON.stringify({
    generatedAt: '2026-07-01T10:00:00Z',
    locations: [{ client: 'steam', path: 'D:\\S', games: [{ name: 'G', path: 'D:\\S\\G', bytes: 5, ...extra }] }],
  });

test('imports leftovers and the launcher facts; older reports and libraries import unchanged', () => {
  let n = 0;
  const opts = { newId: () => `id${++n}` };
  const parsed = parseImport(
    JSON.stringify({
      generatedAt: '2026-07-01T10:00:00Z',
      locations: [
        {
          client: 'steam',
          path: 'D:\\S',
          games: [
            { name: 'G', path: 'D:\\S\\G', bytes: 5, declaredBytes: 4, lastPlayed: '2025-01-02T03:04:05.0000000Z' },
          ],
        },
      ],
      leftovers: [
        { client: 'Steam', path: 'D:\\S\\common\\Old', kind: 'orphan', bytes: 7, files: 2, from: 'steamapps\\common' },
        { client: 'steam', path: 'd:\\s\\common\\old\\', kind: 'orphan', bytes: 7 },
        { client: 'steam', path: 'D:\\S\\x', kind: 'mystery', bytes: 1 },
        { client: 'steam', path: '', kind: 'cache' },
        null,
        'D:\\y',
        { client: 'itch', path: 'D:\\itch\\downloads\\a', kind: 'download', bytes: 'lots', files: null },
      ],
    }),
    opts,
  );
  assert.deepEqual(parsed.leftovers, [
    {
      client: 'steam',
      path: 'D:\\S\\common\\Old',
      kind: 'orphan',
      bytes: 7,
      files: 2,
      from: 'steamapps\\common',
      scannedAt: '2026-07-01T10:00:00Z',
    },
    {
      client: 'itch',
      path: 'D:\\itch\\downloads\\a',
      kind: 'download',
      bytes: 0,
      files: null,
      from: '',
      scannedAt: '2026-07-01T10:00:00Z',
    },
  ]);
  const g = parsed.locations[0].games[0];
  assert.equal(g.declaredBytes, 4);
  assert.equal(g.lastPlayed, '2025-01-02T03:04:05.0000000Z');

  const old = parseImport(report({ declaredBytes: 0, lastPlayed: 'not a time' }), opts);
  assert.equal('leftovers' in old, false);
  assert.equal('declaredBytes' in old.locations[0].games[0], false);
  assert.equal('lastPlayed' in old.locations[0].games[0], false);

  const lib = defaultLibrary();
  mergeImport(lib, parsed);
  assert.equal(leftoversOf(lib).length, 2);
  // A report without the list (an older scanner) leaves the stored leftovers alone.
  mergeImport(lib, old);
  assert.equal(leftoversOf(lib).length, 2);
  dropLeftover(lib, 'd:/s/common/old/');
  assert.deepEqual(
    leftoversOf(lib).map((l) => l.path),
    ['D:\\itch\\downloads\\a'],
  );
  // A library stored before leftovers existed, or a damaged member, reads as none.
  for (const stored of [undefined, null, 'x', [null, 7, { path: '' }]])
    assert.deepEqual(leftoversOf({ leftovers: stored }), []);
});
