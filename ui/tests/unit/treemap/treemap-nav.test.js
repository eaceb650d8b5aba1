import { test } from 'node:test';
import assert from 'node:assert/strict';
import { navHtml } from '../../../src/treemap/treemap-nav.js';
import { defaultLibrary, replaceState } from '../../../src/library/library.js';

const GB = 1024 ** 3;

// The zoom buttons as [drive, launcher, label text], in the order drawn.
const zoomButtons = (html) =>
  [...html.matchAll(/class="btn small ghost zoom" data-zd="([^"]*)" data-zc="([^"]*)">(.*?)<\/button>/g)].map(
    ([, drive, client, text]) => [drive, client, text.replace(/<\/?small>/g, '')],
  );

const GAMES = [
  { name: 'a', drive: 'D:', client: 'steam', bytes: 2 * GB },
  { name: 'b', drive: 'C:', client: 'steam', bytes: 3 * GB },
  { name: 'c', drive: 'D:', client: 'epic', bytes: 2 * GB },
  { name: 'd', drive: 'D:', client: 'steam', bytes: 1 * GB },
  { name: 'zero', drive: 'E:', client: 'gog', bytes: 0 },
  { name: 'none', drive: 'E:', client: 'gog' },
];

test('the zoom offers each group of the level once, with its games summed, largest first', () => {
  replaceState(defaultLibrary());
  for (const [view, want] of [
    [
      { drive: null, client: null },
      [
        ['D:', '', 'D: 5.00 GB'],
        ['C:', '', 'C: 3.00 GB'],
      ],
    ],
    [
      { drive: 'D:', client: null },
      [
        ['D:', 'steam', 'Steam 3.00 GB'],
        ['D:', 'epic', 'Epic Games 2.00 GB'],
      ],
    ],
    [{ drive: 'D:', client: 'steam' }, []],
    [{ drive: 'E:', client: null }, []],
  ]) {
    assert.deepEqual(zoomButtons(navHtml(GAMES, view)), want, JSON.stringify(view));
  }
});
