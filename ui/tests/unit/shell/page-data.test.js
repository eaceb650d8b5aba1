// The data the build carries beside the script: reading its blocks, and decoding the font bytes.
import { afterEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { pageData } from '../../../src/shell/dom.js';
import { bytesOf } from '../../../src/shell/fonts.js';

afterEach(() => {
  delete globalThis.document;
});

const withBlocks = (blocks) => {
  globalThis.document = { getElementById: (id) => (id in blocks ? { textContent: blocks[id] } : null) };
};

test('a data block is read as JSON; a missing, empty or unreadable one gives the fallback', () => {
  withBlocks({ rows: '[["Plex","400","d09G"]]', empty: '', broken: '[["Plex",' });
  assert.deepEqual(pageData('rows', []), [['Plex', '400', 'd09G']]);
  for (const id of ['absent', 'empty', 'broken']) assert.deepEqual(pageData(id, []), [], id);
  delete globalThis.document;
  assert.equal(pageData('rows', 'none'), 'none', 'outside a page');
});

test('font bytes decode from base64 with every padding, through the loop engines without a decoder use', () => {
  // Hidden for this test where the runtime has its own decoder, so the loop is what runs.
  const own = Object.getOwnPropertyDescriptor(Uint8Array, 'fromBase64');
  if (own) delete (/** @type {any} */ (Uint8Array).fromBase64);
  try {
    for (const bytes of [
      [0x77, 0x4f, 0x46, 0x32],
      [0x77, 0x4f, 0x46],
      [0xff, 0x00, 0x80, 0x7f, 0x01],
    ]) {
      const base64 = Buffer.from(bytes).toString('base64');
      assert.deepEqual([...bytesOf(base64)], bytes, base64);
    }
  } finally {
    if (own) Object.defineProperty(Uint8Array, 'fromBase64', own);
  }
});
