// Which games run now, as a scripted host answers: the folders asked about, the games named, the
// marks, and what Settings says while a running game holds a check back.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { checkRunning, gamesIn } from '../../../src/scan/running-games.js';
import { isRunning } from '../../../src/library/running.js';
import { runningMark } from '../../../src/shell/marks.js';
import { statusModel } from '../../../src/scan/settings-dialog.js';

const hades = { name: 'Hades', path: 'C:\\Games\\Hades' };
const hades2 = { name: 'Hades II', path: 'C:\\Games\\Hades II' };
const celeste = { name: 'Celeste', path: 'D:\\GOG Games\\Celeste' };
const noPath = { name: 'Announced', path: '' };

/** A host whose running_games answers from a script, one answer per call (the last repeating). */
function scriptedHost(...answers) {
  const calls = [];
  const ask = async (name, args) => {
    calls.push({ name, args });
    const next = answers.length > 1 ? answers.shift() : answers[0];
    if (next instanceof Error) throw next.message;
    return next;
  };
  return { ask, calls };
}

describe('running games', () => {
  test('the host is asked about every game folder once, and the games it names are marked', async () => {
    const host = scriptedHost(['c:\\games\\HADES']);
    const { running, changed } = await checkRunning([hades, hades2, celeste, noPath, { ...hades }], host.ask);
    assert.deepEqual(host.calls, [
      {
        name: 'running_games',
        args: { folders: ['C:\\Games\\Hades', 'C:\\Games\\Hades II', 'D:\\GOG Games\\Celeste'] },
      },
    ]);
    assert.deepEqual(running, [hades]);
    assert.equal(changed, true);
    assert.equal(isRunning(hades), true);
    assert.equal(isRunning(hades2), false, 'a folder beside it with a longer name is another game');
    assert.match(runningMark(hades), />Running</);
    assert.equal(runningMark(celeste), '');
  });

  test('the marks follow each answer; a failed or odd answer counts as none running', async () => {
    const cases = [
      { answer: [celeste.path], running: [celeste], changed: true },
      { answer: [celeste.path], running: [celeste], changed: false },
      { answer: new Error('unknown command running_games'), running: [], changed: true },
      { answer: null, running: [], changed: false },
      { answer: [42, { path: hades.path }], running: [], changed: false },
      { answer: [hades.path, celeste.path], running: [hades, celeste], changed: true },
    ];
    for (const c of cases) {
      const host = scriptedHost(c.answer);
      const out = await checkRunning([hades, celeste], host.ask);
      assert.deepEqual(out.running, c.running, JSON.stringify(c.answer));
      assert.equal(out.changed, c.changed, JSON.stringify(c.answer));
      assert.equal(isRunning(celeste), c.running.includes(celeste));
    }
  });

  test('a library without game folders asks nothing', async () => {
    const host = scriptedHost([noPath.path]);
    const out = await checkRunning([noPath], host.ask);
    assert.deepEqual(host.calls, []);
    assert.deepEqual(out.running, []);
  });

  test('each folder named once, in library order', () => {
    assert.deepEqual(gamesIn([celeste, hades, { ...hades, name: 'Copy' }], [hades.path, celeste.path]), [
      celeste,
      hades,
    ]);
  });

  test('Settings says which game a due check waits for, ahead of an older failure', () => {
    const s = statusModel({ running: false, lastScanAt: 1, at: 2, lastError: 'boom', waitingFor: 'Hades' });
    assert.equal(s.head, 'Waiting: Hades is running');
    assert.equal(s.led, 'due');
    assert.equal(statusModel({ running: true, lastScanAt: 1, at: 2, waitingFor: 'Hades' }).led, 'busy');
  });
});
