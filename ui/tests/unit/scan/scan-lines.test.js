// Reading the scanner's progress lines: sections, found games in any number grouping, the lines
// meant for a person, and the summary a first scan closes with.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { firstScanSummary, newScanView, readScanLine, takeLine } from '../../../src/scan/scan-lines.js';

const GIB = 1024 ** 3;

describe('scan lines', () => {
  test('each line is read as the scanner writes it', () => {
    const cases = [
      ['Steam', { kind: 'section', title: 'Steam', client: 'steam' }],
      ['Amazon Games, itch', { kind: 'section', title: 'Amazon Games, itch', client: 'amazon' }],
      ['Windows uninstall entries', { kind: 'section', title: 'Windows uninstall entries', client: 'other' }],
      [
        '     16.3 GB  Cyberpunk 2077   [steamapps\\appmanifest]',
        { kind: 'found', bytes: Math.round(16.3 * GIB), name: 'Cyberpunk 2077', from: 'steamapps\\appmanifest' },
      ],
      // Grouping of the user's locale: commas, dots with a decimal comma, blanks, apostrophes.
      [
        '  1,030.5 GB  Big   [default folder]',
        { kind: 'found', bytes: Math.round(1030.5 * GIB), name: 'Big', from: 'default folder' },
      ],
      [
        '  1.030,5 GB  Big   [default folder]',
        { kind: 'found', bytes: Math.round(1030.5 * GIB), name: 'Big', from: 'default folder' },
      ],
      ['  1\u00a0030,5 GB  Big   [x]', { kind: 'found', bytes: Math.round(1030.5 * GIB), name: 'Big', from: 'x' }],
      ["  1'030.5 GB  Big   [x]", { kind: 'found', bytes: Math.round(1030.5 * GIB), name: 'Big', from: 'x' }],
      [
        '      0.0 GB  Name  With  Blanks [sic]   [uninstall entry: X]',
        { kind: 'found', bytes: 0, name: 'Name  With  Blanks [sic]', from: 'uninstall entry: X' },
      ],
      ['Done: 23 locations, 31 games, 402.3 GB, 26 declared install roots.', { kind: 'person' }],
      ['Done: 1 location, 1 games, 0.1 GB, 0 declared install roots.', { kind: 'person' }],
      ['Saved to C:\\Users\\P\\Desktop\\stowly-scan.json. Import it in Stowly.', { kind: 'person' }],
      ['Saved to C:\\x.json (also copied to the clipboard). Import it in Stowly.', { kind: 'person' }],
      ['WARNING: something the script said', { kind: 'other', text: 'WARNING: something the script said' }],
      ['   ', null],
      ['', null],
      [undefined, null],
    ];
    for (const [line, want] of cases) assert.deepEqual(readScanLine(line), want, String(line));
  });

  test('a view follows the sections: games by launcher, leftovers counted apart, lines for a person ignored', () => {
    const view = newScanView();
    const lines = [
      ['Steam', 'section', 'Reading Steam · 0 games, 0 B so far'],
      ['      2.0 GB  Hades   [steamapps\\appmanifest]', 'game', 'Hades · 2.00 GB'],
      ['Amazon Games, itch', 'section', 'Reading Amazon Games, itch · 1 game, 2.00 GB so far'],
      ['      1.0 GB  Tchia   [Amazon GameInstallInfo.sqlite]', 'game', 'Tchia · 1.00 GB'],
      ['      0.5 GB  Celeste   [itch preferences.json]', 'game', 'Celeste · 512 MB'],
      ['Leftovers', 'section', 'Looking for leftovers · 3 games, 3.50 GB so far'],
      [
        '      0.8 GB  C:\\Steam\\steamapps\\temp\\1   [download, steamapps\\temp]',
        'leftover',
        'Looking for leftovers · 3 games, 3.50 GB so far',
      ],
      ['Saved to C:\\x.json. Import it in Stowly.', null, 'Looking for leftovers · 3 games, 3.50 GB so far'],
    ];
    for (const [line, what, current] of lines) {
      assert.equal(takeLine(view, line), what, line);
      assert.equal(view.current, current, line);
    }
    assert.deepEqual(
      view.games.map((g) => [g.client, g.name]),
      [
        ['steam', 'Hades'],
        ['amazon', 'Tchia'],
        ['itch', 'Celeste'],
      ],
    );
    assert.equal(view.bytes, 3.5 * GIB);
    assert.equal(view.leftovers, 1);
  });

  test('the closing summary names only what there is', () => {
    const games = [
      { client: 'steam', bytes: GIB },
      { client: 'steam', bytes: GIB },
      { client: 'gog', bytes: 0 },
    ];
    const cases = [
      [{ games, roots: [], leftovers: [] }, 'Found 3 games from 2 launchers, 2.00 GB.'],
      [
        { games: games.slice(0, 1), roots: [{ exists: true }], leftovers: [] },
        'Found 1 game from 1 launcher, 1.00 GB.',
      ],
      [
        { games, roots: [{ exists: false }, { exists: true }, { exists: false }], leftovers: [{ bytes: GIB / 2 }] },
        'Found 3 games from 2 launchers, 2.00 GB. 2 install folders a launcher declares are missing on disk. 1 leftover (512 MB) worth a look on the Reclaim page.',
      ],
    ];
    for (const [found, text] of cases) assert.equal(firstScanSummary(found), text);
  });
});
