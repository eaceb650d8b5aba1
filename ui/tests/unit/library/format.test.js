import { test } from 'node:test';
import assert from 'node:assert/strict';
import { esc, fmtBytes, fmtBytesParts, fmtDate } from '../../../src/library/format.js';

test('fmtBytes picks the unit and the decimals by magnitude', () => {
  const GB = 1024 ** 3;
  const cases = [
    [0, '0 B'],
    [undefined, '0 B'],
    [null, '0 B'],
    [NaN, '0 B'],
    [5, '5.00 B'],
    [1023, '1023 B'],
    [1024, '1.00 KB'],
    [1536, '1.50 KB'],
    [10 * 1024, '10.0 KB'],
    [52 * GB, '52.0 GB'],
    [150 * GB, '150 GB'],
    [1024 ** 4, '1.00 TB'],
    [1024 ** 5, '1024 TB'],
  ];
  for (const [n, want] of cases) assert.equal(fmtBytes(n), want, `fmtBytes(${n})`);
  assert.equal(fmtBytes(1536, 0), '2 KB', 'explicit decimals win');
});

test('fmtBytesParts splits number and unit', () => {
  assert.deepEqual(fmtBytesParts(1536), { n: '1.50', u: 'KB' });
  assert.deepEqual(fmtBytesParts(0), { n: '0', u: 'B' });
});

test('esc neutralises every markup character and absent values', () => {
  assert.equal(esc(`<img src=x onerror="a('&')">`), '&lt;img src=x onerror=&quot;a(&#39;&amp;&#39;)&quot;&gt;');
  assert.equal(esc(undefined), '');
  assert.equal(esc(null), '');
  assert.equal(esc(0), '0');
});

test('fmtDate shows a dash for missing or invalid dates', () => {
  assert.equal(fmtDate(undefined), '—');
  assert.equal(fmtDate(''), '—');
  assert.equal(fmtDate('not a date'), '—');
  assert.match(fmtDate('2024-03-05T10:00:00Z'), /2024/);
});
