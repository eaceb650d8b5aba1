import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';

// The page sizes every box by its border box. Elements get that from one rule; a ::before or
// ::after gets it only from its own rule, so one drawn without it (a fold arrow's 7 px square
// with its 2 px border) would grow by its border and padding.
const dir = new URL('../../../src/styles/', import.meta.url);

/** Innermost rules as [file, selector, body], comments removed. */
function rules() {
  const out = [];
  for (const file of readdirSync(dir).filter((f) => f.endsWith('.css'))) {
    const text = readFileSync(new URL(file, dir), 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');
    for (const [, selector, body] of text.matchAll(/([^{}]+)\{([^{}]*)\}/g)) out.push([file, selector.trim(), body]);
  }
  return out;
}

test('every drawn pseudo-element is sized by its border box', () => {
  const drawn = rules().filter(
    ([, selector, body]) => /::?(before|after)\b/.test(selector) && /(^|[;\s])content\s*:/.test(body),
  );
  assert.ok(drawn.length >= 4, `the style sheets' pseudo-elements were not found: ${drawn.length}`);
  for (const [file, selector, body] of drawn)
    assert.match(body, /(^|[;\s])box-sizing\s*:\s*border-box/, `${file}: ${selector}`);
});
