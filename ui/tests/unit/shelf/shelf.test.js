import { beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { defaultLibrary, replaceState } from '../../../src/library/library.js';
import { launchSpec } from '../../../src/actions/launch.js';
import { cardHtml, missingEntry, moveKey, swapKey } from '../../../src/shelf/shelf-page.js';

beforeEach(() => replaceState(defaultLibrary()));

test('moving a dragged key before or after the card it is dropped on', () => {
  const S = ['a', 'b', 'c', 'd'];
  const cases = [
    // [dragged, target, right half, result]
    ['a', 'b', true, ['b', 'a', 'c', 'd']],
    ['a', 'b', false, S],
    ['d', 'a', false, ['d', 'a', 'b', 'c']],
    ['d', 'c', true, S],
    ['b', 'd', true, ['a', 'c', 'd', 'b']],
    ['a', 'a', true, S],
    ['a', 'x', true, S],
  ];
  for (const [key, target, after, want] of cases)
    assert.deepEqual(moveKey(S, key, target, after), want, `${key} → ${target} ${after}`);
});

test('swapping with a neighbour; nothing at either end', () => {
  const S = ['a', 'b', 'c'];
  assert.deepEqual(swapKey(S, 'b', -1), ['b', 'a', 'c']);
  assert.deepEqual(swapKey(S, 'b', 1), ['a', 'c', 'b']);
  assert.equal(swapKey(S, 'a', -1), S);
  assert.equal(swapKey(S, 'c', 1), S);
  assert.equal(swapKey(S, 'x', 1), S);
});

test('a missing game is named by the last folder of its key and keeps its client', () => {
  assert.deepEqual(missingEntry('epic|c:\\program files\\epic games\\lanternkeep'), {
    client: 'epic',
    name: 'lanternkeep',
  });
  assert.deepEqual(missingEntry('other|/mnt/games/foo'), { client: 'other', name: 'foo' });
  const html = cardHtml('gog|c:\\gone\\old game', null);
  assert.match(html, /class="gcard missing"/);
  assert.match(html, /Not installed any more/);
  assert.deepEqual(
    [...html.matchAll(/data-act="(\w+)"/g)].map((m) => m[1]),
    ['remove'],
  );
});

test('the launch record in effect: an override, else the own record with a kind, else none', () => {
  const game = { client: 'steam', path: 'D:\\G\\X\\', launch: { kind: 'uri', target: 'steam://rungameid/1' } };
  assert.equal(launchSpec(game), game.launch);
  assert.equal(launchSpec({ ...game, launch: { target: 'x' } }), null);
  assert.equal(launchSpec({ ...game, launch: null }), null);
  replaceState({
    ...defaultLibrary(),
    launchOverride: { 'steam|d:\\g\\x': { kind: 'exe', target: 'D:\\G\\X\\x.exe' } },
  });
  assert.deepEqual(launchSpec(game), { kind: 'exe', target: 'D:\\G\\X\\x.exe' });
});
