// The progress block and the toast against a minimal stand-in document.
import { beforeEach, mock, test } from 'node:test';
import assert from 'node:assert/strict';

function element() {
  const classes = new Set();
  return {
    textContent: '',
    hidden: false,
    disabled: false,
    style: {},
    scrollTop: 0,
    scrollHeight: 99,
    classList: {
      add: (c) => classes.add(c),
      remove: (c) => classes.delete(c),
      contains: (c) => classes.has(c),
      toggle: (c, on) => (on ? classes.add(c) : classes.delete(c)),
    },
  };
}
let els;
beforeEach(() => {
  els = Object.fromEntries(
    ['#progress', '#cancelBtn', '#scanBtn', '#manualBtn', '#plog', '#pbar', '#pstage', '#pcur', '#toast'].map((s) => [
      s,
      element(),
    ]),
  );
  globalThis.document = { querySelector: (s) => els[s] };
});

const { logLine, progress, setFolderAccess, stage } = await import('../../../src/shell/progress.js');
const { toast, TOAST_MS } = await import('../../../src/shell/toast.js');

test('the log keeps the last five lines and scrolls to its end', () => {
  for (let i = 1; i <= 7; i++) logLine(`line ${i}`);
  assert.equal(els['#plog'].textContent, 'line 3\nline 4\nline 5\nline 6\nline 7\n');
  assert.equal(els['#plog'].scrollTop, 99);
});

test('progress shows the block and Stop, disables the folder buttons, and resets on hide', () => {
  setFolderAccess(true);
  progress(true);
  stage('Measuring…', true);
  logLine('x');
  assert.deepEqual(
    [els['#progress'].hidden, els['#cancelBtn'].hidden, els['#scanBtn'].disabled, els['#manualBtn'].disabled],
    [false, false, true, true],
  );
  assert.equal(els['#pbar'].classList.contains('indet'), true);
  assert.equal(els['#pstage'].textContent, 'Measuring…');
  progress(false);
  assert.deepEqual(
    [
      els['#progress'].hidden,
      els['#cancelBtn'].hidden,
      els['#scanBtn'].disabled,
      els['#plog'].textContent,
      els['#pbar'].style.width,
    ],
    [true, true, false, '', '0%'],
  );
  assert.equal(els['#pbar'].classList.contains('indet'), false);
});

test('without folder access the folder buttons stay disabled after a progress block closes', () => {
  setFolderAccess(false);
  progress(true);
  progress(false);
  assert.deepEqual([els['#scanBtn'].disabled, els['#manualBtn'].disabled], [true, true]);
  setFolderAccess(true);
});

test('a toast stays until 2.6 s after the latest message', () => {
  mock.timers.enable({ apis: ['setTimeout'] });
  try {
    toast('one');
    mock.timers.tick(2000);
    toast('two');
    mock.timers.tick(TOAST_MS - 1);
    assert.deepEqual([els['#toast'].textContent, els['#toast'].classList.contains('show')], ['two', true]);
    mock.timers.tick(1);
    assert.equal(els['#toast'].classList.contains('show'), false);
  } finally {
    mock.timers.reset();
  }
});
