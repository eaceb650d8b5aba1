import { afterEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { contentsLine, confirmText, staleMoveReason } from '../../../src/reclaim/reclaim-actions.js';
import { markLatestScan, nameLeftovers, leftoverName, readLeftovers } from '../../../src/library/leftovers.js';
import { mergeImport, parseImport } from '../../../src/library/import-core.js';
import { retireUnseen } from '../../../src/library/unseen.js';

const GB = 1024 ** 3;
const PATH = 'D:\\SteamLibrary\\steamapps\\common\\Half-Life 2';
const left = (extra = {}) => ({
  client: 'steam',
  path: PATH,
  kind: 'orphan',
  bytes: 3 * GB,
  files: 40,
  from: 'steamapps\\common',
  scannedAt: 'T2',
  ...extra,
});

afterEach(() => markLatestScan(null));

test('a confirmed move is sent only while the latest check still lists the folder as the user saw it', () => {
  const confirmed = left();
  const stop = `${PATH}: nothing was moved.`;
  const cases = [
    { what: 'unchanged', latest: 'T2', leftovers: [left()], games: [], why: null },
    {
      what: 'the same folder spelled otherwise',
      latest: 'T2',
      leftovers: [left({ path: PATH.toLowerCase() + '\\' })],
      games: [],
      why: null,
    },
    {
      what: 'no longer listed',
      latest: 'T2',
      leftovers: [left({ path: 'D:\\Other' })],
      games: [],
      why: `${stop} The latest check no longer lists it as left over.`,
    },
    {
      what: 'the latest check failed',
      latest: null,
      leftovers: [left()],
      games: [],
      why: `${stop} The latest check did not finish, so it is not known to be left over now. Check again, then move it.`,
    },
    {
      what: 'a game installed into it',
      latest: 'T2',
      leftovers: [left()],
      games: [{ name: 'Half-Life 2', path: `${PATH}\\` }],
      why: `${stop} Half-Life 2 is installed at ${PATH}\\.`,
    },
    {
      what: 'a game inside it',
      latest: 'T2',
      leftovers: [left()],
      games: [{ name: 'Mod', path: `${PATH}\\hl2\\mod` }],
      why: `${stop} Mod is installed at ${PATH}\\hl2\\mod.`,
    },
    {
      what: 'a game around it',
      latest: 'T2',
      leftovers: [left()],
      games: [{ name: 'Lib', path: 'd:/steamlibrary/steamapps' }],
      why: `${stop} Lib is installed at d:/steamlibrary/steamapps.`,
    },
    {
      what: 'a game beside it with a longer name',
      latest: 'T2',
      leftovers: [left()],
      games: [{ name: 'Half-Life 2 Lost Coast', path: `${PATH} Lost Coast` }],
      why: null,
    },
    {
      what: 'measured again at another size',
      latest: 'T3',
      leftovers: [left({ scannedAt: 'T3', bytes: 4 * GB })],
      games: [],
      why: `${stop} It changed since you confirmed: now 4.00 GB, then 3.00 GB. Look at it again before you move it.`,
    },
    {
      what: 'measured again with other files',
      latest: 'T3',
      leftovers: [left({ scannedAt: 'T3', files: 41 })],
      games: [],
      why: `${stop} It changed since you confirmed: now 41 files, then 40 files. Look at it again before you move it.`,
    },
    { what: 'checked again, the same', latest: 'T3', leftovers: [left({ scannedAt: 'T3' })], games: [], why: null },
  ];
  for (const c of cases) {
    markLatestScan(c.latest);
    assert.equal(staleMoveReason(confirmed, { leftovers: c.leftovers }, c.games), c.why, c.what);
  }
});

test('the confirmation names the path, size, newest date and the first entries', () => {
  const cases = [
    [{ dirs: [], files: [] }, 'The folder is empty.'],
    [null, 'The folder is empty.'],
    [{ dirs: ['hl2', 'bin'], files: ['hl2.exe'] }, 'It holds bin, hl2, hl2.exe.'],
    [{ dirs: ['f', 'B', 'a'], files: ['z.txt', 'c.dll', 'x', 'y'] }, 'It holds a, B, f, c.dll, x and 2 more.'],
  ];
  for (const [listing, line] of cases) assert.equal(contentsLine(listing), line, JSON.stringify(listing));
  assert.equal(
    confirmText(left(), { date: 'Mar 1, 2025', contents: 'It holds hl2.' }),
    `${PATH}\n3.00 GB in 40 files, newest file changed Mar 1, 2025.\nIt holds hl2.\n`
      + 'It will be moved to the Recycle Bin. Nothing is deleted: it can be put back from there.',
  );
  assert.match(
    confirmText(left({ files: 1 }), { date: '', contents: '' }),
    /in 1 file, newest file changed on an unknown date\./,
  );
  assert.match(confirmText(left({ files: null }), { date: 'x', contents: '' }), /^.*\n3\.00 GB, newest/);
});

test('a leftover known by an app id is named for its game when the library knew it', () => {
  const lib = (extra = {}) => ({
    locations: [
      {
        client: 'steam',
        path: 'D:\\S',
        games: [{ name: 'Rain World', path: 'D:\\S\\Rain World', appId: '312520' }],
      },
      // Another launcher's ids are not Steam's.
      { client: 'epic', path: 'E:\\E', games: [{ name: 'Not This', path: 'E:\\E\\x', appId: '1086940' }] },
    ],
    meta: {
      'steam|d:\\s\\gone': { source: 'steam', steamAppId: '1086940', name: 'Tunic' },
      'gog|e:\\g\\x': { source: 'wikidata', name: 'Wrong' },
    },
    ...extra,
  });
  const cases = [
    // [path, client, name]
    ['D:\\S\\steamapps\\downloading\\1086940', 'steam', 'Tunic'],
    ['D:\\S\\steamapps\\shadercache\\312520', 'steam', 'Rain World'],
    ['D:\\S\\steamapps\\workshop\\content\\292030', 'steam', 'Steam app 292030'],
    ['D:\\S\\steamapps\\common\\Half-Life 2', 'steam', 'Half-Life 2'],
    ['D:\\itch\\downloads\\1086940', 'itch', '1086940'],
  ];
  for (const [path, client, name] of cases) {
    assert.equal(leftoverName({ path, client }, lib()), name, path);
  }
  // Named at import from what the library held before: the game may go with the same report,
  // and the name is carried from report to report.
  const fresh = readLeftovers(
    [
      { client: 'steam', path: 'D:\\S\\steamapps\\shadercache\\312520', kind: 'cache', bytes: 1 },
      { client: 'steam', path: 'D:\\S\\steamapps\\temp\\55', kind: 'download', bytes: 1 },
      { client: 'steam', path: 'D:\\S\\steamapps\\temp\\77', kind: 'download', bytes: 1, lastModified: 'nonsense' },
    ],
    'T',
    (c) => c,
  );
  const named = nameLeftovers(
    lib({ leftovers: [{ client: 'steam', path: 'd:\\s\\steamapps\\temp\\55\\', name: 'Old Name' }] }),
    fresh,
  );
  assert.deepEqual(
    named.map((l) => l.name),
    ['Rain World', 'Old Name', undefined],
  );
  const empty = { locations: [], meta: {} };
  assert.deepEqual(
    named.map((l) => leftoverName(l, empty)),
    ['Rain World', 'Old Name', 'Steam app 77'],
  );
  assert.equal('lastModified' in named[2], false, 'a date that is none is dropped');
  assert.equal(
    readLeftovers(
      [{ path: 'D:\\x', kind: 'orphan', lastModified: '2025-03-01T10:00:00.0000000+01:00' }],
      'T',
      String,
    )[0].lastModified,
    '2025-03-01T10:00:00.0000000+01:00',
  );
});

test('a full scan that drops a game and finds its leftovers names them for it', () => {
  const lib = {
    locations: [
      {
        id: 'a',
        client: 'steam',
        path: 'D:\\S\\steamapps\\common',
        fullScan: true,
        games: [{ name: 'Tunic', path: 'D:\\S\\steamapps\\common\\Tunic', appId: '553420' }],
      },
    ],
    roots: [],
    drives: [],
    meta: {},
  };
  const parsed = parseImport(
    JSON.stringify({
      generatedAt: '2026-07-01T10:00:00Z',
      // The check saw drive D: and another game, so the one it no longer lists is gone.
      drives: [{ drive: 'D:', label: 'Games', total: 2e12, free: 1e12 }],
      locations: [
        { client: 'epic', path: 'D:\\Epic', games: [{ name: 'Other', path: 'D:\\Epic\\Other', bytes: 1, files: 1 }] },
      ],
      leftovers: [
        { client: 'steam', path: 'D:\\S\\steamapps\\shadercache\\553420', kind: 'cache', bytes: 9, files: 1 },
      ],
    }),
    { newId: () => 'b', allowEmpty: true },
  );
  const before = [...lib.locations];
  mergeImport(lib, parsed);
  retireUnseen(lib, before, parsed);
  assert.deepEqual(
    lib.locations.map((l) => l.client),
    ['epic'],
  );
  assert.equal(leftoverName(lib.leftovers[0], lib), 'Tunic');
});
