import { test } from 'node:test';
import assert from 'node:assert/strict';
import { rowHtml } from '../../../src/panels/games-table.js';
import { fitText } from '../../../src/treemap/treemap.js';
import { placeTip, tipHtml } from '../../../src/treemap/treemap-tip.js';

const game = {
  name: 'Foo',
  path: 'D:\\G\\Foo',
  client: 'steam',
  drive: 'D:',
  bytes: 512,
  files: null,
  lastModified: 'garbage',
  from: 'Steam app manifest',
};

test('table row: path tooltip names the record that found the game; missing values show a dash', () => {
  const html = rowHtml(game, 1024);
  assert.match(html, /<div class="gpath" title="D:\\G\\Foo · found via Steam app manifest">D:\\G\\Foo<\/div>/);
  assert.match(html, /<span class="bar" style="width:50.0%;background:var\(--s1\)">/);
  assert.match(html, /<td class="r wide mono">—<\/td><td class="wide">—<\/td>/);
  assert.match(rowHtml({ ...game, from: null, files: 1234 }, 1), /title="D:\\G\\Foo">[\s\S]*>1,234<\/td>/);
  assert.match(
    rowHtml({ ...game, state: 'incomplete' }, 1),
    /<div class="gname">Foo<span class="incomplete" title="[^"]+">incomplete<\/span><\/div>/,
  );
  assert.doesNotMatch(html, /incomplete/);
});

test('tooltip: information only when found, a facts line of genres, developer and year', () => {
  const info = {
    source: 'steam',
    genres: ['A', 'B', 'C', 'D'],
    developers: ['Dev', 'Other'],
    released: 'Released 14 Mar, 2019',
    short: 'Short.',
    header: 'https://x/h.jpg',
  };
  const html = tipHtml({ ...game, files: 3 }, info, { native: false });
  assert.match(
    html,
    /^<img class="th" src="https:\/\/x\/h.jpg" alt=""><b class="tname">Foo<\/b><div class="tline">A, B, C · Dev · 2019<\/div>/,
  );
  assert.match(html, /<dt>Files<\/dt><dd>3<\/dd>/);
  assert.match(html, /<p class="tshort">Short.<\/p>$/);
  const none = tipHtml(game, { source: 'none', genres: ['A'], short: 'x' }, { native: false });
  assert.equal(
    none,
    '<b class="tname">Foo</b><dl class="facts"><dt>Size</dt><dd>512 B</dd><dt>Client</dt><dd>Steam</dd><dt>Drive</dt><dd class="mono">D:</dd></dl>',
  );
  assert.match(
    tipHtml(game, null, { native: true, shelved: true }),
    /class="btn small ghost grow" data-act="shelf">Remove from shelf<[\s\S]*title="Uninstall Foo"/,
  );
  assert.match(tipHtml(game, null, { native: true, shelved: false }), /data-act="shelf">Add to shelf</);
});

test('tooltip placement stays inside the wrapper', () => {
  const cases = [
    [[10, 10, 300, 100, 800, 500], { left: 24, top: 24 }],
    [[700, 10, 300, 100, 800, 500], { left: 496, top: 24 }],
    [[10, 450, 300, 100, 800, 500], { left: 24, top: 340 }],
    [[10, 60, 300, 480, 800, 500], { left: 24, top: 0 }],
  ];
  for (const [args, want] of cases) assert.deepEqual(placeTip(...args), want, JSON.stringify(args));
});

test('fitText keeps text that fits and cuts the rest with an ellipsis, never below one character', () => {
  const ctx = { measureText: (t) => ({ width: t.length * 10 }) };
  assert.equal(fitText(ctx, 'Short', 50), 'Short');
  assert.equal(fitText(ctx, 'Longer name', 50), 'Long…');
  assert.equal(fitText(ctx, 'Longer name', 5), 'L…');
});
