// The automatic check's settings as stored, and what it leaves out of a report.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { autoCheckOf, leaveOutOfReport } from '../../../src/scan/auto-check.js';
import { fmtWait, statusModel } from '../../../src/scan/settings-dialog.js';
import { fmtTime } from '../../../src/scan/full-scan.js';

const MIN = 60000;

describe('stored settings', () => {
  const cases = [
    ['a library stored before the setting existed', {}, '15m', 15 * MIN, []],
    ['an unknown interval', { autoCheck: { every: '5m' } }, '15m', 15 * MIN, []],
    ['not an object', { autoCheck: 'daily' }, '15m', 15 * MIN, []],
    ['off', { autoCheck: { every: 'off' } }, 'off', 0, []],
    ['hourly', { autoCheck: { every: '1h' } }, '1h', 60 * MIN, []],
    [
      'daily, folders kept once each, junk dropped',
      { autoCheck: { every: 'daily', leaveOut: ['D:\\Old', 'd:\\old\\', 7, '  ', null, 'E:\\X'] } },
      'daily',
      24 * 60 * MIN,
      ['D:\\Old', 'E:\\X'],
    ],
    ['a list that is no list', { autoCheck: { leaveOut: 'D:\\Old' } }, '15m', 15 * MIN, []],
  ];
  for (const [name, lib, key, ms, leaveOut] of cases) {
    test(name, () => {
      const s = autoCheckOf(lib);
      assert.deepEqual([s.key, s.ms, s.leaveOut], [key, ms, leaveOut]);
    });
  }
});

describe('a report without the left-out folders', () => {
  const game = (path) => ({ name: path.split('\\').pop(), path, bytes: 1 });
  const report = {
    generatedAt: 'x',
    drives: [{ drive: 'D:' }],
    locations: [
      {
        client: 'steam',
        path: 'D:\\SteamLibrary\\steamapps\\common',
        games: [game('D:\\SteamLibrary\\steamapps\\common\\A'), game('D:\\SteamLibrary\\steamapps\\common\\B')],
      },
      { client: 'gog', path: 'D:\\Old\\GOG', games: [game('D:\\Old\\GOG\\C')] },
      { client: 'epic', path: 'D:\\Oldies', games: [game('D:\\Oldies\\E')] },
    ],
    leftovers: [
      { client: 'steam', path: 'D:\\Old\\steamapps\\downloading\\1', bytes: 5 },
      { client: 'steam', path: 'D:\\SteamLibrary\\steamapps\\downloading\\2', bytes: 5 },
    ],
  };
  const text = JSON.stringify(report);
  const names = (t) => {
    const r = JSON.parse(t);
    return [
      r.locations.map((l) => `${l.client}:${l.games.map((g) => g.name).join('+')}`),
      r.leftovers.map((l) => l.path),
    ];
  };
  const cases = [
    ['nothing left out: the text as it came', [], null],
    [
      'a folder above a location and a leftover; a sibling of a like name stays',
      ['d:\\old\\'],
      [['steam:A+B', 'epic:E'], ['D:\\SteamLibrary\\steamapps\\downloading\\2']],
    ],
    [
      'one game inside a location: the location stays without it',
      ['D:\\SteamLibrary\\steamapps\\common\\B'],
      [
        ['steam:A', 'gog:C', 'epic:E'],
        ['D:\\Old\\steamapps\\downloading\\1', 'D:\\SteamLibrary\\steamapps\\downloading\\2'],
      ],
    ],
    ['the whole drive', ['D:\\'], [[], []]],
  ];
  for (const [name, folders, want] of cases) {
    test(name, () => {
      const out = leaveOutOfReport(text, folders);
      if (want === null) assert.equal(out, text);
      else assert.deepEqual(names(out), want);
    });
  }
  test('a text that is no report is left for the import to refuse', () => {
    for (const bad of ['{nope', '[1,2]', 'null']) assert.equal(leaveOutOfReport(bad, ['D:\\']), bad);
  });
});

describe('the status line follows the interval', () => {
  const t0 = Date.UTC(2026, 0, 1, 9, 0);
  const last = `Last check ${fmtTime(t0)}`;
  const cases = [
    ['hourly, 10 minutes in', 60 * MIN, t0 + 10 * MIN, 'good', `${last} · next in about 50 min`],
    ['hourly, an hour on', 60 * MIN, t0 + 60 * MIN, 'due', `${last} · next in about 1 min`],
    ['daily, an hour in: whole hours', 24 * 60 * MIN, t0 + 60 * MIN, 'good', `${last} · next in about 23 h`],
    ['daily, 23 hours in: minutes again', 24 * 60 * MIN, t0 + 23 * 60 * MIN, 'good', `${last} · next in about 60 min`],
    ['off: never due', 0, t0 + 48 * 60 * MIN, 'good', `${last} · automatic checks are off`],
  ];
  for (const [name, interval, at, led, line] of cases) {
    test(name, () => {
      const s = statusModel({ running: false, lastScanAt: t0, at, interval });
      assert.deepEqual([s.led, s.line], [led, line]);
    });
  }
  test('off and not checked yet: the user is told how to look', () => {
    assert.deepEqual(statusModel({ running: false, lastScanAt: 0, at: t0, interval: 0 }), {
      led: 'due',
      head: 'Not checked yet',
      line: 'Automatic checks are off · Check now to look',
    });
  });
  test('waits read in minutes up to an hour and a half', () => {
    assert.deepEqual(
      [fmtWait(0), fmtWait(90 * MIN), fmtWait(91 * MIN), fmtWait(150 * MIN)],
      ['1 min', '90 min', '2 h', '3 h'],
    );
  });
});
