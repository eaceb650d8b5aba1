// A games table longer than the rows drawn with the page: every game is still reached, by
// scrolling, by sorting and searching, by the keyboard and by the browser's find.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, openBrowser, openStopped } from './harness.js';
import { desktopHost } from './desktop-host.js';

let b;
before(async () => {
  b = await openBrowser();
});
after(() => b?.close());

const GAMES = 700;
const title = (i) => `Title ${String(i).padStart(3, '0')}`;
// Largest first, so the table's own order (by size) is Title 001 … Title 700.
const bySize = Array.from({ length: GAMES }, (_, i) => title(i + 1));

function bigLibrary() {
  const path = 'D:\\Big\\steamapps\\common';
  return {
    locations: [
      {
        id: 'big',
        client: 'steam',
        path,
        source: 'import',
        scannedAt: '2025-06-01T10:00:00Z',
        games: bySize.map((name, i) => ({
          name,
          path: `${path}\\${name}`,
          bytes: (GAMES - i) * 1024 ** 2,
          files: 1,
          appId: String(1000 + i),
        })),
      },
    ],
    roots: [],
    drives: [{ drive: 'D:', label: 'Games', total: 2 * 1024 ** 4, free: 1024 ** 4 }],
  };
}

const names = (page) => page.locator('#tbody .gname').allTextContents();
const drawn = (page) => page.locator('#tbody tr').count();

describe('in a browser', () => {
  const open = async () => {
    const page = await newPage(await b.context(), { library: bigLibrary() });
    await page.goto(b.url);
    await page.locator('#tbody tr').first().waitFor();
    return page;
  };

  test('scrolling down draws every row, in the table order, each once', async () => {
    const page = await open();
    assert.ok((await drawn(page)) < GAMES, 'the page starts with part of the rows');
    for (let round = 0, count = 0; round < 40 && count < GAMES; round++) {
      await page.evaluate(() => scrollTo(0, document.documentElement.scrollHeight));
      await page
        .waitForFunction((n) => document.querySelectorAll('#tbody tr').length > n, count, { timeout: 2000 })
        .catch(() => {});
      count = await drawn(page);
    }
    assert.deepEqual(await names(page), bySize);
    assert.deepEqual(page.errors, []);
  });

  test('sorting and searching reach games whose rows are not drawn yet', async () => {
    const page = await open();
    assert.equal(await page.locator('#tbody .gname:text-is("Title 650")').count(), 0, 'not drawn at start');
    await page.fill('#search', 'title 650');
    await page.waitForFunction(() => document.querySelectorAll('#tbody tr').length === 1);
    assert.deepEqual(await names(page), ['Title 650']);
    await page.fill('#search', '');
    await page.waitForFunction(() => document.querySelectorAll('#tbody tr').length > 1);
    // By name, Z to A: the last game of the size order comes first.
    await page.click('#table th[data-k="name"] button');
    await page.click('#table th[data-k="name"] button');
    const first = await names(page);
    assert.equal(first[0], 'Title 700');
    assert.deepEqual(first, [...bySize].reverse().slice(0, first.length));
  });

  test("the browser's find key draws every row first", async () => {
    const page = await open();
    await page.keyboard.press('Control+f');
    assert.deepEqual(await names(page), bySize);
  });
});

describe('in the desktop host', () => {
  const T0 = Date.UTC(2025, 5, 1);
  const open = async () => {
    const page = await openStopped(await b.context(), b.url, { host: desktopHost(), library: bigLibrary(), time: T0 });
    // The panels below the first screen follow the ready call.
    await page.clock.runFor(3000);
    await page.locator('#tbody .gopen').first().waitFor();
    return page;
  };

  test('Tab from the last drawn row moves into the next game, drawn as the focus nears it', async () => {
    const page = await open();
    const last = (await drawn(page)) - 1;
    assert.ok(last + 1 < GAMES, 'the page starts with part of the rows');
    await page.locator(`#tbody tr:nth-child(${last + 1}) [data-act="uninstall"]`).focus();
    await page.keyboard.press('Tab');
    const now = await page.evaluate(() => ({
      act: document.activeElement?.dataset.act,
      name: document.activeElement?.textContent,
    }));
    assert.deepEqual(now, { act: 'open', name: bySize[last + 1] });
  });

  test('a redraw draws again as many rows as the user had reached', async () => {
    const page = await open();
    // Counted before the scroll: the next rows may be drawn before a count taken after it.
    const atStart = await drawn(page);
    await page.evaluate(() => scrollTo(0, document.documentElement.scrollHeight));
    await page.waitForFunction((n) => document.querySelectorAll('#tbody tr').length > n, atStart);
    const reached = await drawn(page);
    await page.click('#table th[data-k="name"] button');
    assert.equal(await drawn(page), reached);
    assert.deepEqual(await names(page), [...bySize].sort().slice(0, reached));
  });
});
