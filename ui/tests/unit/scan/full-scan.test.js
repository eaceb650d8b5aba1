// The full scan's decisions: which locations a report retires and which it keeps unseen, the
// new-game toast and the Settings status row.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { AUTO_SCAN_MS, POLICY_BLOCKED, failText, fmtTime, newGamesText } from '../../../src/scan/full-scan.js';
import { mergeImport, parseImport } from '../../../src/library/import-core.js';
import { REASON_EMPTY, reasonDrive, retireUnseen, unreadableText } from '../../../src/library/unseen.js';
import { statusModel } from '../../../src/scan/settings-dialog.js';

const DRIVES = [
  { drive: 'C:', total: 500, free: 1 },
  { drive: 'D:', total: 900, free: 1 },
  { drive: 'E:', total: 900, free: 1 },
];
let n = 0;
const opts = { newId: () => `new${++n}`, now: () => '2026-01-01T00:00:00.000Z', allowEmpty: true };

/** A report of [client, path, game names] per location, with the given extra members. */
const report = (locs, extra = {}) =>
  parseImport(
    JSON.stringify({
      drives: DRIVES,
      locations: locs.map(([client, path, names = ['G']]) => ({
        client,
        path,
        games: names.map((name) => ({ name, path: `${path}\\${name}` })),
      })),
      ...extra,
    }),
    opts,
  );

const marked = (id, client, path, names = ['G']) => ({
  id,
  client,
  path,
  fullScan: true,
  source: 'import',
  games: names.map((name) => ({ name, path: `${path}\\${name}` })),
});

/** What the library holds after one full scan: [client, path, reason or null] per location. */
function check(lib, parsed) {
  lib.drives ??= [];
  lib.roots ??= [];
  const before = [...lib.locations];
  mergeImport(lib, parsed);
  const out = retireUnseen(lib, before, parsed);
  return {
    ...out,
    rows: lib.locations.map((l) => [l.client, l.path, l.notChecked?.reason ?? null]),
  };
}

describe('a full scan retires only what it could have seen', () => {
  const steamE = () => marked('s', 'steam', 'E:\\SteamLibrary\\steamapps\\common');
  const epicC = () => marked('e', 'epic', 'C:\\Epic');
  const eaD = () => marked('a', 'ea', 'D:\\EA Games');
  const unread = (client, path) => ({ unreadable: [{ client, path, reason: 'Access is denied.' }] });
  const cases = [
    [
      'a clean report retires what it no longer lists; imported files and folder scans stay',
      [epicC(), { id: 'f', client: 'gog', path: 'C:\\GOG', source: 'import', games: [] }],
      report([['steam', 'C:\\Steam']]),
      [
        ['gog', 'C:\\GOG', null],
        ['steam', 'C:\\Steam', null],
      ],
    ],
    [
      'a drive missing from the report keeps its locations',
      [steamE(), epicC()],
      report([['steam', 'C:\\Steam']], { drives: DRIVES.slice(0, 2) }),
      [
        ['steam', 'E:\\SteamLibrary\\steamapps\\common', reasonDrive('E:')],
        ['steam', 'C:\\Steam', null],
      ],
    ],
    [
      'a drive listed without a size (not ready) keeps its locations',
      [steamE()],
      report([['steam', 'C:\\Steam']], { drives: [DRIVES[0], { drive: 'e:', total: 0, free: 0 }] }),
      [
        ['steam', 'E:\\SteamLibrary\\steamapps\\common', reasonDrive('E:')],
        ['steam', 'C:\\Steam', null],
      ],
    ],
    [
      "an unreadable library above a location keeps it; another launcher's uninstalled game still goes",
      [steamE(), epicC()],
      report([['steam', 'C:\\Steam']], unread('steam', 'E:\\SteamLibrary')),
      [
        ['steam', 'E:\\SteamLibrary\\steamapps\\common', 'E:\\SteamLibrary could not be read: Access is denied.'],
        ['steam', 'C:\\Steam', null],
      ],
    ],
    [
      'an unreadable folder inside a location keeps it',
      [steamE()],
      report([['epic', 'C:\\Epic']], unread('steam', 'e:\\steamlibrary\\steamapps\\common\\G\\')),
      [
        [
          'steam',
          'E:\\SteamLibrary\\steamapps\\common',
          'e:\\steamlibrary\\steamapps\\common\\G\\ could not be read: Access is denied.',
        ],
        ['epic', 'C:\\Epic', null],
      ],
    ],
    [
      "another launcher's unreadable folder keeps nothing of this one",
      [steamE()],
      report([['epic', 'C:\\Epic']], unread('epic', 'E:\\SteamLibrary')),
      [['epic', 'C:\\Epic', null]],
    ],
    [
      'a sibling folder whose name merely begins alike is no folder above it',
      [steamE()],
      report([['epic', 'C:\\Epic']], {
        ...unread('steam', 'E:\\SteamLib'),
        roots: [{ client: 'steam', path: 'E:\\SteamLib' }],
      }),
      [['epic', 'C:\\Epic', null]],
    ],
    [
      'a registry key keeps every location of its launcher, and only those',
      [eaD(), marked('a2', 'ea', 'C:\\EA'), epicC()],
      report([['steam', 'C:\\Steam']], unread('ea', 'HKLM\\SOFTWARE\\WOW6432Node\\EA Games')),
      [
        ['ea', 'D:\\EA Games', 'HKLM\\SOFTWARE\\WOW6432Node\\EA Games could not be read: Access is denied.'],
        ['ea', 'C:\\EA', 'HKLM\\SOFTWARE\\WOW6432Node\\EA Games could not be read: Access is denied.'],
        ['steam', 'C:\\Steam', null],
      ],
    ],
    [
      'a database file on a drive keeps every location of its launcher',
      [marked('i', 'itch', 'D:\\itch\\apps')],
      report([['steam', 'C:\\Steam']], unread('itch', 'C:\\Users\\u\\AppData\\Roaming\\itch\\db\\butler.db')),
      [
        [
          'itch',
          'D:\\itch\\apps',
          'C:\\Users\\u\\AppData\\Roaming\\itch\\db\\butler.db could not be read: Access is denied.',
        ],
        ['steam', 'C:\\Steam', null],
      ],
    ],
    [
      'a listed location the report could not read completely keeps the games it left out',
      [marked('s', 'steam', 'E:\\Lib', ['A', 'B'])],
      report([['steam', 'E:\\Lib', ['A']]], unread('steam', 'E:\\Lib')),
      [['steam', 'E:\\Lib', 'E:\\Lib could not be read: Access is denied.']],
    ],
    [
      "a listed location read cleanly is the report's, without the games it no longer lists",
      [marked('s', 'steam', 'E:\\Lib', ['A', 'B'])],
      report([['steam', 'E:\\Lib', ['A']]]),
      [['steam', 'E:\\Lib', null]],
    ],
  ];
  for (const [name, locations, parsed, want] of cases) {
    test(name, () => assert.deepEqual(check({ locations }, parsed).rows, want));
  }

  test('the games a report left out stay in their location', () => {
    const lib = { locations: [marked('s', 'steam', 'E:\\Lib', ['A', 'B'])] };
    check(lib, report([['steam', 'E:\\Lib', ['A']]], unread('steam', 'E:\\Lib')));
    assert.deepEqual(
      lib.locations[0].games.map((g) => g.path),
      ['E:\\Lib\\A', 'E:\\Lib\\B'],
    );
  });

  test('what was kept goes with the first later scan that sees its drive and reads its launcher', () => {
    const lib = { locations: [steamE(), epicC()] };
    check(lib, report([['epic', 'C:\\Epic']], { drives: DRIVES.slice(0, 2) }));
    check(lib, report([['epic', 'C:\\Epic']], unread('steam', 'E:\\SteamLibrary')));
    assert.equal(lib.locations.length, 2, 'still unreadable: kept');
    assert.deepEqual(check(lib, report([['epic', 'C:\\Epic']])).rows, [['epic', 'C:\\Epic', null]]);
  });

  test('a report without any location retires nothing; the second one in a row does', () => {
    const lib = { locations: [epicC(), steamE()] };
    const first = check(lib, report([], { drives: DRIVES.slice(0, 2) }));
    assert.deepEqual(first.rows, [
      ['epic', 'C:\\Epic', REASON_EMPTY],
      ['steam', 'E:\\SteamLibrary\\steamapps\\common', reasonDrive('E:')],
    ]);
    assert.equal(first.removed, false);
    // The second: the Epic folder goes; the Steam one is still on a drive the report missed.
    assert.deepEqual(check(lib, report([], { drives: DRIVES.slice(0, 2) })).rows, [
      ['steam', 'E:\\SteamLibrary\\steamapps\\common', reasonDrive('E:')],
    ]);
    // Back on its drive, a report with games in between starts the count again.
    check(lib, report([['gog', 'C:\\GOG']]));
    assert.deepEqual(check(lib, report([])).rows, [['gog', 'C:\\GOG', REASON_EMPTY]]);
  });

  test('what could not be read is counted by what it stands for', () => {
    const lib = { locations: [steamE()] };
    const { unreadable } = check(
      lib,
      report([['epic', 'C:\\Epic']], {
        unreadable: [
          { client: 'steam', path: 'E:\\SteamLibrary', reason: 'Access is denied.' },
          { client: 'Epic Games', path: 'C:\\Epic', reason: 'locked' },
          { client: 'ea', path: 'HKLM\\SOFTWARE\\EA Games', reason: 'Access is denied.' },
        ],
      }),
    );
    assert.deepEqual(
      unreadable.map((e) => [e.client, e.scope]),
      [
        ['steam', 'folder'],
        ['epic', 'folder'],
        ['ea', 'launcher'],
      ],
    );
    assert.equal(unreadableText(unreadable), '2 libraries and 1 launcher record could not be read');
    assert.equal(unreadableText(unreadable.slice(0, 1)), '1 library could not be read');
    assert.equal(unreadableText([]), '');
  });
});

describe("a report's unreadable list", () => {
  test('older reports have none; entries are normalised and junk is dropped', () => {
    assert.equal('unreadable' in report([['steam', 'C:\\S']]), false);
    assert.deepEqual(
      report([['steam', 'C:\\S']], {
        unreadable: [
          { client: 'Steam', path: 'D:\\Lib', reason: 'Access is denied.' },
          { client: 'ea', path: 'HKLM\\SOFTWARE\\EA Games' },
          null,
          'D:\\x',
          {},
        ],
      }).unreadable,
      [
        { client: 'steam', path: 'D:\\Lib', reason: 'Access is denied.' },
        { client: 'ea', path: 'HKLM\\SOFTWARE\\EA Games', reason: 'unknown error' },
      ],
    );
  });
});

describe('new games toast', () => {
  const g = (name, path, client = 'steam') => ({ name, path, client });
  const before = new Set(['steam|c:\\a']);
  const table = [
    [[g('A', 'C:\\A')], null],
    [[g('A', 'c:\\a\\'), g('B', 'C:\\B')], 'New: B'],
    [[g('B', 'C:\\B'), g('B again', 'C:\\b'), g('C', 'C:\\C', 'epic')], '2 new games found.'],
  ];
  for (const [after, want] of table) {
    test(String(want), () => assert.equal(newGamesText(before, after), want));
  }
});

describe('Settings status row', () => {
  const t0 = Date.UTC(2026, 0, 1, 10, 0);
  const table = [
    [
      'running, with a current line',
      { running: true, lastScanAt: t0, at: t0, current: 'Steam: 3 games' },
      ['busy', 'Checking for installed games…', 'Steam: 3 games'],
    ],
    [
      'running, nothing shown yet',
      { running: true, lastScanAt: 0, at: t0, current: '' },
      ['busy', 'Checking for installed games…', 'Asking each launcher where its games are'],
    ],
    [
      'never checked',
      { running: false, lastScanAt: 0, at: t0 },
      ['due', 'Not checked yet', 'The first check starts when the app opens'],
    ],
    [
      'just checked',
      { running: false, lastScanAt: t0, at: t0 + 1000 },
      ['good', 'Installed games are up to date', `Last check ${fmtTime(t0)} · next in about 15 min`],
    ],
    [
      'ten and a half minutes later',
      { running: false, lastScanAt: t0, at: t0 + 630000 },
      ['good', 'Installed games are up to date', `Last check ${fmtTime(t0)} · next in about 5 min`],
    ],
    [
      'just checked, with a library it could not read',
      { running: false, lastScanAt: t0, at: t0 + 1000, missed: '1 library could not be read' },
      [
        'good',
        'Installed games are up to date',
        `Last check ${fmtTime(t0)} · 1 library could not be read · next in about 15 min`,
      ],
    ],
    [
      'a few seconds before due',
      { running: false, lastScanAt: t0, at: t0 + AUTO_SCAN_MS - 5000 },
      ['good', 'Installed games are up to date', `Last check ${fmtTime(t0)} · next in about 1 min`],
    ],
    [
      'overdue',
      { running: false, lastScanAt: t0, at: t0 + AUTO_SCAN_MS },
      ['due', 'Installed games are up to date', `Last check ${fmtTime(t0)} · next in about 1 min`],
    ],
    [
      'the last check failed, after an earlier one worked',
      { running: false, lastScanAt: t0, at: t0 + 1000, lastError: 'scanner missing' },
      ['bad', 'The last check failed', 'scanner missing · Check now to try again'],
    ],
    [
      'stopped by the user, after a failed check',
      { running: false, lastScanAt: t0, at: t0 + 60000, stoppedAt: t0 + 60000, lastError: '' },
      ['due', 'The last check was stopped', `Stopped at ${fmtTime(t0 + 60000)} · next in about 15 min`],
    ],
    [
      'stopped, with automatic checks off',
      { running: false, lastScanAt: 0, at: t0, stoppedAt: t0, interval: 0 },
      ['due', 'The last check was stopped', `Stopped at ${fmtTime(t0)} · Check now to look again`],
    ],
    [
      'stopped, and running again',
      { running: true, lastScanAt: 0, at: t0, current: 'Steam: 3 games', stoppedAt: t0 },
      ['busy', 'Checking for installed games…', 'Steam: 3 games'],
    ],
    [
      'the last check was kept from running by a policy: no retry is offered',
      { running: false, lastScanAt: t0, at: t0 + 1000, lastError: POLICY_BLOCKED },
      ['bad', 'The last check failed', POLICY_BLOCKED],
    ],
    [
      'failed, and running again',
      { running: true, lastScanAt: 0, at: t0, current: '', lastError: 'scanner missing' },
      ['busy', 'Checking for installed games…', 'Asking each launcher where its games are'],
    ],
  ];
  for (const [name, input, [led, head, line]] of table) {
    test(name, () => assert.deepEqual(statusModel(input), { led, head, line }));
  }

  test('a failed check reads with its reason, and a policy that kept the scanner from running as the host says it', () => {
    assert.equal(failText('scanner missing'), 'The check for installed games failed: scanner missing');
    assert.equal(
      failText(POLICY_BLOCKED),
      "Windows did not allow Stowly's scanner to run (a policy set by your organisation). Ask your administrator, or scan folders by hand.",
    );
  });

  test('times read as two-digit hours and minutes', () => {
    assert.match(fmtTime(new Date(2026, 0, 1, 7, 5).getTime()), /\b07\D05\b/);
  });
});
