import { beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { byClientHtml } from '../../../src/panels/by-client.js';
import { byDriveHtml, driveRows, onDrive } from '../../../src/panels/by-drive.js';
import { allGames, defaultLibrary, defaultUi, replaceState, ui } from '../../../src/library/library.js';
import { applyMatrixClick, capacityFigures, cellShade, matrixHtml, matrixModel } from '../../../src/panels/matrix.js';
import { statsHtml } from '../../../src/panels/stats.js';
import { legendEntries } from '../../../src/treemap/treemap.js';

const GB = 1024 ** 3;
const TB = 1024 ** 4;

beforeEach(() => {
  Object.assign(ui, defaultUi());
  replaceState({
    ...defaultLibrary(),
    drives: [
      { drive: 'D:', label: 'Games', total: 2 * TB, free: 1.5 * TB },
      // Reports more free space than its total: nothing counts as used.
      { drive: 'E:', label: '', total: 100 * GB, free: 300 * GB },
      { drive: 'F:', label: 'Zero', total: 0, free: 0 },
    ],
    locations: [
      {
        id: 'a',
        client: 'steam',
        path: 'D:\\S',
        games: [
          { name: 'S1', path: 'D:\\S\\1', bytes: 100 * GB, files: 10 },
          { name: 'S2', path: 'E:\\S\\2', bytes: 20 * GB, files: 5 },
        ],
      },
      {
        id: 'b',
        client: 'rockstar',
        path: 'D:\\R',
        games: [
          { name: 'R1', path: 'D:\\R\\1', bytes: 100 * GB },
          { name: 'R0', path: 'F:\\R\\0', bytes: 0 },
        ],
      },
      { id: 'c', client: 'riot', path: 'G:\\Riot', games: [{ name: 'Q', path: 'G:\\Riot\\Q', bytes: 25 * GB }] },
    ],
  });
});

test('drive rows: capacity figures, free beyond total, zero total as no capacity', () => {
  const rows = Object.fromEntries(driveRows(allGames()).map((r) => [r.drive, r]));
  assert.deepEqual(rows['D:'].cap, { total: 2 * TB, used: 0.5 * TB, other: 0.5 * TB - 200 * GB, free: 1.5 * TB });
  assert.deepEqual(rows['E:'].cap, { total: 100 * GB, used: 0, other: 0, free: 100 * GB });
  assert.equal(rows['F:'].cap, null);
  assert.equal(rows['G:'].cap, null, 'no DriveEntry at all');
  assert.deepEqual(
    rows['D:'].parts.map((p) => p.key),
    ['steam', 'rockstar'],
    'equal bytes keep first appearance',
  );
});

test('by-drive markup: free segment of the full size, widths against the largest drive', () => {
  const { rows, sub, legend } = byDriveHtml(allGames());
  assert.equal(legend, true);
  assert.equal(sub, "Games stacked by client, against each drive's capacity");
  assert.match(rows, /<i class="free" style="flex-grow:107374182400;" title="Free 100 GB"><\/i>/);
  assert.doesNotMatch(rows, /title="Other data 0 B"/);
  assert.match(rows, /title="Steam on D: 100 GB"/);
  assert.match(rows, /title="E: 20.0 GB in games, 0 B used of 100 GB"/);
  // G: has no capacity: its stack is 25 GB against D:'s 200 GB.
  assert.match(
    rows,
    /title="G: 25.0 GB"><span class="bname mono">G:<\/span><span class="track"><span class="stack" style="width:12.5%">/,
  );
  assert.match(
    rows,
    /title="F: 0 B"><span class="bname mono">F:<\/span><span class="track"><span class="stack" style="width:0.0%">/,
  );
});

test('matrix: shading from 8 % to 80 %, capacity column, unknown capacity', () => {
  assert.equal(cellShade(100, 100), 80);
  assert.equal(cellShade(0, 100), 8);
  assert.equal(cellShade(1, 3), 32);
  assert.deepEqual(capacityFigures(200 * GB, 2 * TB), { pct: 10, fill: '10.0' });
  assert.deepEqual(capacityFigures(300 * GB, 100 * GB), { pct: 300, fill: '100.0' });
  const m = matrixModel(allGames());
  assert.deepEqual(
    m.rows.map((r) => r.key),
    ['D:', 'G:', 'E:', 'F:'],
  );
  // Slot 8 clients sort among themselves by size.
  assert.deepEqual(
    m.cols.map((c) => c.key),
    ['steam', 'rockstar', 'riot'],
  );
  assert.equal(m.max, 100 * GB);
  assert.equal(m.grand, 245 * GB);
  const html = matrixHtml(allGames());
  assert.match(
    html,
    /title="Steam on E: 20.0 GB" style="background:color-mix\(in oklab, var\(--s1\) 22.4%, var\(--surface-2\)\)"/,
  );
  assert.match(html, /title="Rockstar on F: 0 B" style="background:color-mix\(in oklab, var\(--s1\) 8%/);
  assert.match(
    html,
    /<td class="capcol">10%<span class="capbar" title="200 GB of 2.00 TB \(1.50 TB free\)"><span style="width:10.0%">/,
  );
  assert.match(
    html,
    /<td class="capcol">20%<span class="capbar" title="20.0 GB of 100 GB \(300 GB free\)"><span style="width:20.0%">/,
  );
  assert.equal((html.match(/capcol muted">unknown/g) ?? []).length, 2, 'F: (total 0) and G: (no entry)');
  // Each cell and header is a button; a cell's name carries its count, a share's path gets its colon.
  assert.match(
    html,
    /<button type="button" class="mk" aria-pressed="false"><span class="sr">Steam on E: <\/span>20.0 GB<span class="n"><span class="sr"> <\/span>1<span class="sr"> game<\/span><\/span><\/button>/,
  );
  assert.equal(onDrive('\\\\nas\\games', '1 B'), '\\\\nas\\games: 1 B');
  assert.equal(matrixHtml([]), '<tbody><tr><td class="empty-viz">No data yet.</td></tr></tbody>');
});

test('matrix clicks: a cell sets or clears the pair, headers toggle', () => {
  ui.clientFilter = new Set(['epic', 'gog']);
  applyMatrixClick('D:', 'steam');
  assert.deepEqual([[...ui.driveFilter], [...ui.clientFilter]], [['D:'], ['steam']]);
  applyMatrixClick('D:', 'steam');
  assert.deepEqual([[...ui.driveFilter], [...ui.clientFilter]], [[], []]);
  applyMatrixClick('E:', null);
  applyMatrixClick(null, 'riot');
  applyMatrixClick('D:', null);
  applyMatrixClick('E:', null);
  assert.deepEqual([[...ui.driveFilter], [...ui.clientFilter]], [['D:'], ['riot']]);
});

test('stats: largest is the first of equal sizes; empty filtered list texts', () => {
  const html = statsHtml(allGames(), false);
  assert.match(html, /Largest: S1 \(100 GB\)/);
  assert.match(html, /<div class="value">245<small>GB<\/small><\/div><div class="sub" title="15 files">15 files/);
  assert.match(
    html,
    /<div class="label">Locations<\/div><div class="value">3<\/div><div class="sub" title="on 4 drives: D:, E:, F:, G:">/,
  );
  assert.match(html, /Steam · Rockstar · Riot/);
  const none = statsHtml([], true);
  assert.match(
    none,
    /Games matching filters<\/div><div class="value">0<\/div><div class="sub" title="Nothing matches the filters">/,
  );
  assert.match(none, /<div class="value">0<small>B<\/small><\/div><div class="sub" title="">&nbsp;/);
});

test('by client: rows by bytes, reference is the first row, zero bytes give zero width', () => {
  const { rows, sub } = byClientHtml(allGames());
  assert.equal(sub, '3 clients');
  assert.match(rows, /title="Steam: 120 GB in 2 games"[\s\S]*width:100.0%/);
  assert.match(rows, /title="Rockstar: 100 GB in 2 games"[\s\S]*width:83.3%/);
  const zero = byClientHtml([{ client: 'steam', bytes: 0 }]);
  assert.match(zero.rows, /width:0.0%/);
  assert.match(zero.rows, /title="Steam: 0 B in 1 games"/);
  assert.equal(byClientHtml([]).rows, '<div class="empty-viz">No data yet.</div>');
});

test('legend: slot 8 shared as "Other: …", in first-appearance order; empty without bytes', () => {
  assert.deepEqual(legendEntries(allGames()), [
    { slot: 1, text: 'Steam' },
    { slot: 8, text: 'Other: Rockstar, Riot' },
  ]);
  assert.deepEqual(legendEntries([{ client: 'riot', bytes: 3 }]), [{ slot: 8, text: 'Riot' }]);
  assert.deepEqual(legendEntries([{ client: 'steam', bytes: 0 }]), []);
  // A launcher whose shown games are all 0 bytes is still listed when others have bytes.
  assert.deepEqual(
    legendEntries([
      { client: 'steam', bytes: 1 },
      { client: 'epic', bytes: 0 },
    ]).map((e) => e.text),
    ['Steam', 'Epic Games'],
  );
});

test('locations: groups by slot then name, cards by shown bytes, counts under filters', async () => {
  const { locationsHtml } = await import('../../../src/panels/locations.js');
  replaceState({
    ...defaultLibrary(),
    locations: [
      {
        id: 'r',
        client: 'riot',
        path: 'C:\\Riot',
        source: 'import',
        scannedAt: '2025-01-02T00:00:00Z',
        games: [{ name: 'R', path: 'C:\\Riot\\R', bytes: 5, files: 2 }],
      },
      { id: 'a', client: 'amazon', path: 'C:\\Amz', source: 'browser', games: [] },
      {
        id: 's1',
        client: 'steam',
        path: 'D:\\S1',
        source: 'browser',
        games: [
          { name: 'A', path: 'D:\\S1\\A', bytes: 1, files: 1 },
          { name: 'B', path: 'D:\\S1\\B', bytes: 1 },
        ],
      },
      {
        id: 's2',
        client: 'steam',
        path: 'E:\\S2',
        source: 'manual',
        games: [{ name: 'C', path: 'E:\\S2\\C', bytes: 10, files: 1000 }],
      },
    ],
  });
  const cards = (html) => [...html.matchAll(/data-loc="([^"]+)"/g)].map((m) => m[1]);
  const all = locationsHtml(allGames(), { active: false, picker: true });
  assert.deepEqual(cards(all), ['s2', 's1', 'a', 'r']);
  assert.match(all, /<b>2<\/b> install folders on <b>2<\/b> drives · <b>3<\/b> games · <b>12.0 B<\/b>/);
  assert.match(
    all,
    /data-loc="a"[\s\S]*?<div class="lmeta">0 games · 0 files<\/div>/,
    'a location without games still gets a card',
  );
  assert.match(
    all,
    /data-loc="s2"[\s\S]*?1 game · 1,000 files<\/div><div class="lfoot"><span>Manual<\/span><span class="spacer"><\/span><button type="button" class="btn small ghost danger" data-act="remove">/,
  );
  assert.match(
    all,
    /data-loc="s1"[\s\S]*?Scanned in browser<\/span><span class="spacer"><\/span><button type="button" class="btn small" data-act="rescan">Rescan/,
  );
  assert.doesNotMatch(locationsHtml(allGames(), { active: false, picker: false }), /Rescan/);

  // The host names a location's origin in its own words, and shows the path as text to relocate.
  const host = locationsHtml(allGames(), { active: false, picker: false, native: true });
  const sources = (html) => [...html.matchAll(/<div class="lfoot"><span>([^<]*)<\/span>/g)].map((m) => m[1]);
  assert.deepEqual(sources(host), [
    'Manual',
    'Added from a folder',
    'Added from a folder',
    'Found by the automatic check',
  ]);
  assert.deepEqual(sources(all), ['Manual', 'Scanned in browser', 'Scanned in browser', 'Imported from script']);
  assert.doesNotMatch(host, /<input/);
  assert.match(
    host,
    /data-loc="r"[\s\S]*?<span class="path" title="C:\\Riot">C:\\Riot<\/span><button type="button" class="btn small ghost" data-act="relocate" tabindex="-1">Relocate…<\/button>/,
  );
  assert.equal((all.match(/<input class="path" data-act="path"/g) ?? []).length, 4);

  // Under filters only locations with shown games are listed, with "n of total".
  const shown = allGames().filter((g) => g.name !== 'B' && g.client !== 'riot');
  const filtered = locationsHtml(shown, { active: true, picker: true });
  assert.deepEqual(cards(filtered), ['s2', 's1']);
  assert.match(filtered, /1 of 2 game · 1 files/);
  assert.equal(
    locationsHtml([], { active: true }),
    '<div class="empty-viz">No location matches the current filters.</div>',
  );
});
