// The full scan's decisions: which locations a report retires, the new-game toast and the
// Settings status row.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { AUTO_SCAN_MS, fmtTime, newGamesText } from '../../../src/scan/full-scan.js';
import { retireStale } from '../../../src/library/import-core.js';
import { statusModel } from '../../../src/scan/settings-dialog.js';

describe('a full scan retires what it no longer finds', () => {
  test('marked locations missing from the report go; imported files, folder scans and new ones stay', () => {
    const lib = {
      locations: [
        { id: 'pcOld', client: 'epic', path: 'C:\\Epic', fullScan: true },
        { id: 'file', client: 'gog', path: 'D:\\GOG', source: 'import' },
        { id: 'folder', client: 'steam', path: 'E:\\S', source: 'browser' },
        { id: 'new1', client: 'steam', path: 'C:\\Steam', source: 'import' },
      ],
    };
    assert.equal(retireStale(lib, new Set(['pcOld', 'file', 'folder'])), true);
    assert.deepEqual(
      lib.locations.map((l) => [l.id, !!l.fullScan]),
      [
        ['file', false],
        ['folder', false],
        ['new1', true],
      ],
    );
    assert.equal(
      retireStale(lib, new Set(['file', 'folder', 'new1'])),
      true,
      'the next report without new1 retires it',
    );
    assert.deepEqual(
      lib.locations.map((l) => l.id),
      ['file', 'folder'],
    );
    assert.equal(retireStale(lib, new Set(['file', 'folder'])), false);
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
      'failed, and running again',
      { running: true, lastScanAt: 0, at: t0, current: '', lastError: 'scanner missing' },
      ['busy', 'Checking for installed games…', 'Asking each launcher where its games are'],
    ],
  ];
  for (const [name, input, [led, head, line]] of table) {
    test(name, () => assert.deepEqual(statusModel(input), { led, head, line }));
  }

  test('times read as two-digit hours and minutes', () => {
    assert.match(fmtTime(new Date(2026, 0, 1, 7, 5).getTime()), /\b07\D05\b/);
  });
});
