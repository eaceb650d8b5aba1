import { test } from 'node:test';
import assert from 'node:assert/strict';
import { nestedLayout, squarify, treemapItems } from '../../../src/treemap/treemap-layout.js';

const near = (a, b, msg) => assert.ok(Math.abs(a - b) < 1e-6, `${msg}: ${a} vs ${b}`);
const layout = (sizes, w = 800, h = 500) =>
  squarify(treemapItems(sizes.map((bytes, i) => ({ name: `g${i}`, bytes }))), 0, 0, w, h, []);

test('one item fills the rectangle', () => {
  const [r] = layout([42], 640, 400);
  assert.deepEqual([r.x, r.y, r.w, r.h], [0, 0, 640, 400]);
});

test('items are the games with bytes, largest first, equal sizes in list order', () => {
  const items = treemapItems([
    { name: 'a', bytes: 5 },
    { name: 'zero', bytes: 0 },
    { name: 'b', bytes: 9 },
    { name: 'c', bytes: 5 },
    { name: 'none' },
  ]);
  assert.deepEqual(
    items.map((i) => i.game.name),
    ['b', 'a', 'c'],
  );
  const rects = layout([3, 3]);
  assert.deepEqual(
    rects.map((r) => r.game.name),
    ['g0', 'g1'],
  );
  assert.ok(rects[0].x <= rects[1].x && rects[0].y <= rects[1].y, 'the first equal item is placed first');
});

test('areas are proportional, sum to the rectangle and never overlap', () => {
  const sizes = [500, 433, 120, 120, 98, 60, 55, 31, 30, 12, 7, 7, 3, 1, 1];
  for (const [w, h] of [
    [800, 500],
    [300, 900],
    [1000, 10],
  ]) {
    const rects = layout(sizes, w, h);
    assert.equal(rects.length, sizes.length);
    const total = sizes.reduce((a, b) => a + b, 0);
    near(
      rects.reduce((s, r) => s + r.w * r.h, 0),
      w * h,
      'total area',
    );
    for (const r of rects) {
      near(r.w * r.h, (r.v / total) * w * h, `area of ${r.game.name}`);
      assert.ok(r.x >= -1e-9 && r.y >= -1e-9 && r.x + r.w <= w + 1e-6 && r.y + r.h <= h + 1e-6, 'inside');
    }
    for (let i = 0; i < rects.length; i++) {
      for (let j = i + 1; j < rects.length; j++) {
        const a = rects[i];
        const b = rects[j];
        const ox = Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x);
        const oy = Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y);
        assert.ok(ox <= 1e-6 || oy <= 1e-6, `${a.game.name} overlaps ${b.game.name}`);
      }
    }
  }
});

test('coordinates are not rounded; nothing is placed in an empty rectangle', () => {
  const rects = layout([1, 1, 1], 100, 100);
  assert.ok(rects.some((r) => !Number.isInteger(r.w) || !Number.isInteger(r.h)));
  assert.deepEqual(layout([], 100, 100), []);
  assert.deepEqual(layout([0, 0], 100, 100), []);
});

test('nested: games stay inside their drive and launcher, with the area the flat map gives them', () => {
  const games = [
    { name: 'a', drive: 'D:', client: 'steam', bytes: 40 },
    { name: 'b', drive: 'C:', client: 'epic', bytes: 30 },
    { name: 'c', drive: 'D:', client: 'epic', bytes: 20 },
    { name: 'd', drive: 'D:', client: 'steam', bytes: 5 },
    { name: 'e', drive: 'C:', client: 'epic', bytes: 5 },
    { name: 'zero', drive: 'E:', client: 'gog', bytes: 0 },
  ];
  const W = 800;
  const H = 500;
  const { rects, groups } = nestedLayout(games, [(g) => g.drive, (g) => g.client], 0, 0, W, H);
  // Group by group: D: (65) first, inside it Steam (45) before Epic (20); then C:.
  assert.deepEqual(
    rects.map((r) => r.game.name),
    ['a', 'd', 'c', 'b', 'e'],
  );
  assert.deepEqual(
    groups.map((g) => [g.depth, g.key, g.v]),
    [
      [0, 'D:', 65],
      [1, 'steam', 45],
      [1, 'epic', 20],
      [0, 'C:', 35],
      [1, 'epic', 35],
    ],
  );
  const total = 100;
  const inside = (r, g) =>
    r.x >= g.x - 1e-6 && r.y >= g.y - 1e-6 && r.x + r.w <= g.x + g.w + 1e-6 && r.y + r.h <= g.y + g.h + 1e-6;
  for (const r of rects) {
    near(r.w * r.h, (r.game.bytes / total) * W * H, r.game.name);
    const own = groups.filter((g) => g.key === (g.depth === 0 ? r.game.drive : r.game.client));
    assert.ok(
      own.some((g) => inside(r, g)),
      `${r.game.name} lies in its groups`,
    );
  }
  // No grouping is the flat map.
  const flat = nestedLayout(games, [], 0, 0, W, H);
  assert.deepEqual(
    flat.rects,
    layout([40, 30, 20, 5, 5, 0], W, H).map((r, i) => ({ ...r, game: flat.rects[i].game })),
  );
  assert.deepEqual(flat.groups, []);
});
