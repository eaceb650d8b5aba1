import { test } from 'node:test';
import assert from 'node:assert/strict';
import { initials, nameVariants, normName } from '../../../src/info/names.js';

test('normName: marks, edition words, punctuation and Roman numerals', () => {
  const cases = [
    ['The Witcher® 3: Wild Hunt – Game of the Year Edition', 'witcher 3 wild hunt'],
    ['Final Fantasy VII Remake', 'final fantasy 7 remake'],
    ['Dungeons & Dragons™', 'dungeons dragons'],
    ['Age of Empires II: Definitive Edition', 'age of empires 2'],
    ["Director's Cut: Ghost of Tsushima", 'ghost of tsushima'],
    ['Some Game Open Beta', 'some game'],
    // Numerals only as whole words; a numeral inside a word stays.
    ['Civilization VI', 'civilization 6'],
    ['Vivid Xenon IX', 'vivid xenon 9'],
    // Letters of other scripts survive, as do their word boundaries.
    ['Ōkami HD', 'ōkami'],
    ['', ''],
    [null, ''],
  ];
  for (const [name, want] of cases) assert.equal(normName(name), want, String(name));
});

test('nameVariants: the name, its spaced form, and the spaced form without a suffix', () => {
  const cases = [
    ['TheDivision2', ['TheDivision2', 'The Division 2']],
    ['ANNO1800', ['ANNO1800', 'ANNO 1800']],
    ['Unravel_Two', ['Unravel_Two', 'Unravel Two']],
    ['Portal', ['Portal']],
    ['Half-Life 2', ['Half-Life 2', 'Half']],
    [
      'Tom Clancy’s Ghost Recon® Wildlands - Deluxe',
      [
        'Tom Clancy’s Ghost Recon® Wildlands - Deluxe',
        'Tom Clancy’s Ghost Recon Wildlands - Deluxe',
        'Tom Clancy’s Ghost Recon Wildlands',
      ],
    ],
    ['Game.of.Things (2019)', ['Game.of.Things (2019)', 'Game of Things (2019)', 'Game of Things']],
    // A short stem is not worth a search of its own.
    ['Foo: The Return', ['Foo: The Return']],
  ];
  for (const [name, want] of cases) assert.deepEqual(nameVariants(name), want, name);
});

test('initials of cover cards', () => {
  const cases = [
    ['Half-Life 2', 'HL'],
    ['Portal', 'PO'],
    ['7 Days to Die', '7D'],
    ['', '?'],
    [null, '?'],
    ['—!?', '?'],
    ['ōkami', 'ŌK'],
  ];
  for (const [name, want] of cases) assert.equal(initials(name), want, String(name));
});
