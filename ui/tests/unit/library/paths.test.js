import { test } from 'node:test';
import assert from 'node:assert/strict';
import { driveOf, gameKey, joinPath } from '../../../src/library/paths.js';

test('driveOf', () => {
  const cases = [
    ['D:\\Games\\x', 'D:'],
    ['  e:\\x', 'E:'],
    ['\\\\nas\\games\\x', '\\\\nas'],
    ['\\\\server\\share\\x', '\\\\server'],
    ['games\\x', 'games'],
    ['games/x', 'games'],
    ['', 'Unknown'],
    [undefined, 'Unknown'],
    [null, 'Unknown'],
    ['\\\\', 'Unknown'],
  ];
  for (const [p, want] of cases) assert.equal(driveOf(p), want, `driveOf(${JSON.stringify(p)})`);
});

test('joinPath', () => {
  const cases = [
    ['D:\\', 'Games', 'D:\\Games'],
    ['', 'Games', 'Games'],
    ['D:\\Lib', '', 'D:\\Lib'],
    ['D:\\Lib\\\\/', 'x', 'D:\\Lib\\x'],
    ['D:\\Lib', 'a\\b', 'D:\\Lib\\a\\b'],
    [undefined, 'x', 'x'],
  ];
  for (const [a, b, want] of cases) assert.equal(joinPath(a, b), want, `joinPath(${a}, ${b})`);
});

test('gameKey ignores case and trailing separators but not the client', () => {
  const cases = [
    [{ client: 'steam', path: 'D:\\Games\\Foo\\' }, 'steam|d:\\games\\foo'],
    [{ client: 'steam', path: 'd:\\games\\foo' }, 'steam|d:\\games\\foo'],
    [{ client: 'epic', path: 'd:\\games\\foo/\\' }, 'epic|d:\\games\\foo'],
    [{ client: 'gog' }, 'gog|'],
  ];
  for (const [g, want] of cases) assert.equal(gameKey(g), want);
});
