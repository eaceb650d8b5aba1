// The installed-games page: search, filter chips, matrix shortcuts, the games table, the
// treemap and its tooltip.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { golden, hostStandIn, newPage, openBrowser, stored } from './harness.js';

let b;
before(async () => {
  b = await openBrowser();
});
after(() => b?.close());

const REPORT = JSON.parse(golden('four-games.json'));
// Orbit Racer 10 stands in for a game whose measure found no date (lastModified null), so the
// table's sort meets an undated row.
const undated = (g) => (g.name === 'Orbit Racer 10' ? { ...g, lastModified: null } : g);
const LIBRARY = {
  locations: REPORT.locations.map((l, i) => ({
    ...l,
    id: `loc${i}`,
    source: i === 1 ? 'browser' : 'import',
    scannedAt: REPORT.generatedAt,
    games: l.games.map(undated),
  })),
  roots: REPORT.roots,
  drives: REPORT.drives,
  shelf: [],
  launchers: {},
  icons: {},
  meta: {
    'steam|d:\\steamlibrary\\steamapps\\common\\orbit racer 2': {
      source: 'steam',
      steamAppId: '1002',
      name: 'Orbit Racer 2',
      genres: ['Racing', 'Action'],
      developers: ['Orbit Works'],
      released: 'Mar 3, 2021',
      short: 'Fast.',
      fetchedAt: 'x',
    },
    'epic|c:\\program files\\epic games\\lanternkeep': { source: 'wikidata', genres: ['Action'], fetchedAt: 'x' },
  },
};

// textContent: rows below the fold are not rendered yet, so they have no innerText.
const rowNames = (page) => page.locator('#tbody .gname').allTextContents();
const pressed = (page, sel) => page.locator(sel).getAttribute('aria-pressed');

async function open(options = {}) {
  const page = await newPage(await b.context(options.context), { library: LIBRARY, ...options });
  await page.goto(b.url);
  return page;
}

describe('search', () => {
  test('narrows every panel only after a 120 ms pause in typing', async () => {
    const page = await open();
    const counts = await page.evaluate(async () => {
      const rows = () => document.querySelectorAll('#tbody tr').length;
      const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
      const box = document.getElementById('search');
      const type = (v) => {
        box.value = v;
        box.dispatchEvent(new Event('input', { bubbles: true }));
      };
      type('orb');
      const atOnce = rows();
      await sleep(80);
      type('orbit');
      await sleep(80);
      return { atOnce, afterRestart: rows() };
    });
    assert.deepEqual(counts, { atOnce: 4, afterRestart: 4 }, 'each input restarts the wait');
    await page.waitForFunction(() => document.querySelectorAll('#tbody tr').length === 2);
    assert.deepEqual(await rowNames(page), ['Orbit Racer 2', 'Orbit Racer 10']);
    assert.equal(await page.locator('#stats .tile .label').first().textContent(), 'Games matching filters');
    assert.match(await page.locator('#filterSummary').innerText(), /^2 of 4 games match · 70\.0 GB$/);
    assert.equal(await page.locator('#tableSub').textContent(), '4 games across 3 locations, 2 match the filters');
    assert.equal(await page.locator('#locs .loc').count(), 1);
    assert.equal(await page.locator('#resetFilters').isVisible(), true);

    // A query may cross the boundary between client name and drive.
    await page.fill('#search', 'epic games c:');
    await page.waitForFunction(() => document.querySelectorAll('#tbody tr').length === 1);
    assert.deepEqual(await rowNames(page), ['Lantern Keep']);
    // Words in any order, across the hyphen-less name and the launcher's name.
    await page.fill('#search', 'keep lantern epic');
    await page.waitForFunction(() => document.querySelectorAll('#tbody tr').length === 1);
    assert.deepEqual(await rowNames(page), ['Lantern Keep']);

    await page.fill('#search', 'counter strike');
    await page.waitForFunction(() => document.querySelector('#tbody tr.none'));
    assert.equal(await page.locator('#tbody td').getAttribute('colspan'), '7');
    // Every panel that would be empty says why, and offers the way back.
    const said = "No games match 'counter strike'\nReset filters";
    for (const sel of ['#tbody td', '#byClient', '#byDrive', '#matrix']) {
      assert.equal((await page.locator(sel).innerText()).trim(), said, sel);
    }
    await page.click('#byDrive [data-act="reset-filters"]');
    assert.equal(await page.inputValue('#search'), '', 'the panel reset empties the box');
    assert.equal((await rowNames(page)).length, 4);
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'search', 'the keyboard stays on the page');

    // Chips alone: the sentence names no search.
    await page.click('#filters [data-c="riot"]');
    await page.selectOption('#minSize', '100');
    await page.waitForFunction(() => document.querySelector('#tbody tr.none'));
    assert.equal((await page.locator('#byClient').innerText()).trim(), 'No games match the filters\nReset filters');
    await page.fill('#search', 'arena');
    await page.waitForFunction(() => document.querySelector('#tbody td').textContent.includes('arena'));
    assert.equal(
      (await page.locator('#tbody td').innerText()).trim(),
      "No games match 'arena' with the other filters\nReset filters",
    );

    await page.click('#resetFilters');
    assert.equal(await page.inputValue('#search'), '', 'reset empties the box');
    assert.equal((await rowNames(page)).length, 4);
    assert.equal(await page.locator('#resetFilters').isVisible(), false);
  });

  test('an empty library keeps its own empty texts', async () => {
    const page = await open({ library: { ...LIBRARY, locations: [{ ...LIBRARY.locations[0], games: [] }] } });
    await page.locator('#tbody tr.none').waitFor();
    assert.equal(await page.locator('#tbody td').textContent(), 'No games match.');
    assert.equal(await page.locator('#byClient').innerText(), 'No data yet.');
    assert.equal(await page.locator('#matrix [data-act="reset-filters"]').count(), 0);
  });
});

describe('filter chips', () => {
  test('clicking and keyboard toggle chips; facets follow the other filters', async () => {
    const page = await open();
    const steam = '#filters [data-c="steam"]';
    assert.deepEqual(
      await page
        .locator('#filters .chip')
        .evaluateAll((els) => els.map((e) => [e.dataset.c, e.className, e.getAttribute('aria-pressed')])),
      [
        ['steam', 'chip filter on', 'false'],
        ['epic', 'chip filter on', 'false'],
        ['riot', 'chip filter on', 'false'],
      ],
      'with nothing chosen every chip reads as on, none pressed',
    );
    assert.equal(await page.locator(steam).getAttribute('title'), '2 games, 70.0 GB');

    await page.click(steam);
    assert.equal(await pressed(page, steam), 'true');
    assert.equal(await page.locator('#filters [data-c="epic"]').getAttribute('class'), 'chip filter');
    assert.deepEqual(await rowNames(page), ['Orbit Racer 2', 'Orbit Racer 10']);
    assert.equal(
      await page.locator('#filters [data-c="epic"] em').innerText(),
      '1.00 GB',
      'a client chip counts under the other filters only',
    );

    // Drive C: leaves Steam with nothing: its chip shows "—" and the none look, still clickable.
    await page.click('#driveFilters [data-d="C:"]');
    assert.equal(await page.locator(steam).getAttribute('class'), 'chip filter on none');
    assert.equal(await page.locator(`${steam} em`).innerText(), '—');
    assert.equal(await page.locator(steam).getAttribute('title'), 'Nothing here matches the other filters');
    assert.equal(await page.locator('#tbody tr.none').count(), 1);
    assert.equal(await page.locator('#stats .sub').first().innerText(), 'Nothing matches the filters');
    assert.equal(await page.locator('#locs').textContent(), 'No location matches the current filters.');

    await page.focus(steam);
    await page.keyboard.press('Enter');
    assert.equal(await pressed(page, steam), 'false');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.c), 'steam', 'focus stays on the chip');
    const scrollBefore = await page.evaluate(() => scrollY);
    await page.keyboard.press('Space');
    assert.equal(await pressed(page, steam), 'true');
    assert.equal(await page.evaluate(() => scrollY), scrollBefore, 'Space does not scroll');

    // Genres combine by AND; the chosen genre's figure equals the shown total.
    await page.click('#resetFilters');
    assert.equal(await page.locator('#genreRow').isVisible(), true);
    await page.click('#genreFilters [data-g="Action"]');
    assert.deepEqual(await rowNames(page), ['Orbit Racer 2', 'Lantern Keep']);
    await page.click('#genreFilters [data-g="Racing"]');
    assert.deepEqual(await rowNames(page), ['Orbit Racer 2']);
    assert.equal(await page.locator('#genreFilters [data-g="Action"] em').innerText(), '50.0 GB');

    await page.click('#resetFilters');
    await page.selectOption('#minSize', '10');
    assert.deepEqual(await rowNames(page), ['Orbit Racer 2', 'Orbit Racer 10']);
    await page.selectOption('#minSize', '0');
    await page.selectOption('#srcFilter', 'browser');
    assert.deepEqual(await rowNames(page), ['Lantern Keep']);
  });
});

describe('matrix', () => {
  test('a cell sets and then clears the pair without moving the page; headers toggle', async () => {
    const page = await open({ context: { viewport: { width: 1280, height: 700 } } });
    const cell = '#matrix td[data-drive="D:"][data-client="steam"]';
    assert.equal(await page.locator(cell).getAttribute('title'), 'Steam on D: 70.0 GB');
    // A first cell click replaces whatever was chosen before.
    await page.click('#filters [data-c="steam"]');
    await page.click('#filters [data-c="epic"]');
    await page.locator(cell).scrollIntoViewIfNeeded();
    const scrolled = await page.evaluate(() => scrollY);
    await page.click(cell);
    assert.deepEqual(
      [
        await pressed(page, '#filters [data-c="steam"]'),
        await pressed(page, '#filters [data-c="epic"]'),
        await pressed(page, '#driveFilters [data-d="D:"]'),
      ],
      ['true', 'false', 'true'],
    );
    assert.equal(await page.locator('#matrix tbody tr.on th').textContent(), 'D: Games');
    assert.equal(await page.locator(`${cell} button`).getAttribute('aria-pressed'), 'true');
    await page.waitForTimeout(600);
    assert.equal(await page.evaluate(() => scrollY), scrolled, 'the page does not jump');
    await page.click(cell);
    assert.equal(
      await page.locator('#filters [aria-pressed="true"], #driveFilters [aria-pressed="true"]').count(),
      0,
      'the same cell again clears both',
    );

    await page.click('#matrix th[data-drive="C:"]');
    await page.click('#matrix th[data-client="epic"]');
    assert.deepEqual(await rowNames(page), ['Lantern Keep']);
    assert.equal(await page.locator('#matrix th.ch.on').getAttribute('data-client'), 'epic');
    await page.click('#matrix th[data-client="epic"]');
    assert.deepEqual(await rowNames(page), ['Arena Tactics', 'Lantern Keep']);
    await page.click('#matrix th[data-drive="C:"]');
    await page.click('#matrix th.corner >> nth=0');
    await page.click('#matrix td.nil >> nth=0');
    assert.equal((await rowNames(page)).length, 4, '"Drive" and empty cells do nothing');
  });

  test('keyboard only: headers and cells are reached with Tab and work with Enter and Space, the focus stays', async () => {
    const page = await open();
    await page.locator('#matrix th[data-client] button').first().focus();
    const at = () =>
      page.evaluate(() => {
        const c = document.activeElement.closest('#matrix [data-drive], #matrix [data-client]');
        return c ? [c.dataset.drive ?? null, c.dataset.client ?? null] : null;
      });
    const stops = [];
    for (let i = 0; i < 30; i++) {
      const here = await at();
      if (!here) break;
      stops.push(here.join('/'));
      await page.keyboard.press('Tab');
    }
    // Each launcher header, then per drive its header and its non-empty cells; "·" cells are skipped.
    const expected = await page.evaluate(() =>
      [...document.querySelectorAll('#matrix th.ch, #matrix th.rh, #matrix td.cell')].map(
        (c) => `${c.dataset.drive ?? ''}/${c.dataset.client ?? ''}`,
      ),
    );
    assert.deepEqual(stops, expected);
    assert.ok(expected.includes('D:/steam'));

    await page.locator('#matrix td[data-drive="D:"][data-client="steam"] button').focus();
    await page.keyboard.press('Enter');
    assert.deepEqual(await rowNames(page), ['Orbit Racer 2', 'Orbit Racer 10']);
    assert.deepEqual(await at(), ['D:', 'steam'], 'the redrawn cell has the focus');
    await page.keyboard.press('Space');
    assert.equal((await rowNames(page)).length, 4);
    await page.locator('#matrix th[data-drive="C:"] button').focus();
    await page.keyboard.press('Enter');
    assert.deepEqual(await at(), ['C:', null]);
    assert.equal(await page.locator('#matrix th[data-drive="C:"] button').getAttribute('aria-pressed'), 'true');
  });

  test('every launcher on four drives fits a 1380 px window, share column included', async () => {
    const clients = [
      'steam',
      'epic',
      'gog',
      'battlenet',
      'ea',
      'xbox',
      'ubisoft',
      'rockstar',
      'riot',
      'amazon',
      'itch',
      'other',
    ];
    const drives = ['C:', 'D:', 'E:', 'F:'];
    const library = {
      drives: drives.map((drive) => ({ drive, label: 'Games SSD', total: 2 * 1024 ** 4, free: 1024 ** 4 })),
      locations: clients.flatMap((c, i) =>
        drives.map((d, j) => ({
          id: `${c}${j}`,
          client: c,
          path: `${d}\\${c}`,
          source: 'import',
          scannedAt: 'x',
          games: [{ name: `${c} ${j}`, path: `${d}\\${c}\\g`, bytes: (i + 1) * (j + 3) * 37 * 1024 ** 3, files: 1 }],
        })),
      ),
    };
    const page = await open({ library, context: { viewport: { width: 1380, height: 900 } } });
    await page.locator('.matrixsec').scrollIntoViewIfNeeded();
    const fit = await page.evaluate(() => {
      const box = document.querySelector('.mscroll');
      const share = document.querySelector('#matrix thead th.capcol').getBoundingClientRect();
      return {
        over: box.scrollWidth - box.clientWidth,
        shareRight: share.right,
        panelRight: box.getBoundingClientRect().right,
      };
    });
    assert.equal(fit.over, 0);
    assert.ok(fit.shareRight <= fit.panelRight, JSON.stringify(fit));
  });
});

describe('games table', () => {
  test('header clicks sort and redraw only the table; narrow windows hide columns', async () => {
    const page = await open();
    await page.evaluate(() => {
      document.querySelector('#stats .tile').dataset.mark = 'kept';
    });
    await page.click('#table th[data-k="name"]');
    assert.deepEqual(await rowNames(page), ['Arena Tactics', 'Lantern Keep', 'Orbit Racer 2', 'Orbit Racer 10']);
    assert.equal(await page.locator('#table th.on').textContent(), 'Game▲');
    assert.deepEqual(
      await page.locator('#table th[aria-sort]').evaluateAll((els) => els.map((e) => [e.dataset.k, e.ariaSort])),
      [['name', 'ascending']],
    );
    assert.equal(await page.locator('#table .arrow').count(), 1);
    await page.click('#table th[data-k="lastModified"]');
    assert.deepEqual(
      await rowNames(page),
      ['Orbit Racer 2', 'Arena Tactics', 'Lantern Keep', 'Orbit Racer 10'],
      'newest first, undated last',
    );
    await page.click('#table th[data-k="lastModified"]');
    assert.equal((await rowNames(page))[0], 'Orbit Racer 10', 'undated first ascending');
    assert.equal(
      await page.locator('#stats .tile[data-mark="kept"]').count(),
      1,
      'the rest of the page was not redrawn',
    );
    assert.deepEqual(await page.locator('#tfoot span').allTextContents(), ['4 of 4 games shown', '79.0 GB in view']);
    assert.equal(
      await page.locator('#tbody .gpath').first().getAttribute('title'),
      'D:\\SteamLibrary\\steamapps\\common\\Orbit Racer 10 · found via steamapps\\appmanifest',
    );

    const visibleHeaders = () => page.locator('#table thead th:visible').allInnerTexts();
    assert.deepEqual(
      (await visibleHeaders()).map((t) => t.replace(/[▲▼]/, '')),
      ['GAME', 'CLIENT', 'DRIVE', 'SIZE', 'FILES', 'MODIFIED', 'LAST PLAYED'],
    );
    await page.setViewportSize({ width: 1100, height: 900 });
    assert.deepEqual(
      (await visibleHeaders()).map((t) => t.replace(/[▲▼]/, '')),
      ['GAME', 'CLIENT', 'DRIVE', 'SIZE'],
    );
    assert.equal(await page.locator('#tbody td.wide:visible').count(), 0);
  });

  test('in the desktop host: an actions column with fixed-width buttons, and the shelf toggle', async () => {
    const page = await open({ host: hostStandIn() });
    assert.equal(await page.locator('#table thead th:visible').count(), 8);
    const acts = page.locator('#tbody tr').first().locator('.acts');
    // The rows' actions come with the table's first fill, which may follow the first paint.
    await acts.locator('button').first().waitFor();
    const widths = await acts
      .locator('button')
      .evaluateAll((els) => els.slice(0, 2).map((e) => [e.offsetWidth, e.offsetHeight]));
    assert.deepEqual(widths, [
      [68, 28],
      [98, 28],
    ]);
    await acts.locator('[data-act="shelf"]').click();
    assert.equal(await acts.locator('[data-act="shelf"]').textContent(), 'On shelf');
    assert.equal(await acts.locator('[data-act="shelf"]').getAttribute('title'), 'Remove from the shelf');
    assert.equal(await page.locator('#tabShelfN').innerText(), '1');
    assert.deepEqual((await stored(page)).shelf, ['steam|d:\\steamlibrary\\steamapps\\common\\orbit racer 2']);
    assert.deepEqual(
      await page
        .locator('#tbody tr')
        .first()
        .locator('.acts button')
        .evaluateAll((els) => els.slice(0, 2).map((e) => e.offsetWidth)),
      [68, 98],
      'rows line up whatever the shelf state',
    );
    await page.setViewportSize({ width: 740, height: 900 });
    assert.equal(await acts.locator('.lbl').first().isVisible(), false, 'icons only below 760 px');
    await page.fill('#search', 'zzz');
    await page.waitForFunction(() => document.querySelector('#tbody tr.none'));
    assert.equal(await page.locator('#tbody td').getAttribute('colspan'), '8');
  });
});

describe('treemap', () => {
  const canvasPoint = async (page, fx, fy) => {
    await page.locator('#treemap').scrollIntoViewIfNeeded();
    const box = await page.locator('#treemap').boundingBox();
    return [box.x + box.width * fx, box.y + box.height * fy];
  };
  const pixel = (page, fx, fy) =>
    page.evaluate(
      ([x, y]) => {
        const c = document.getElementById('treemap');
        return [...c.getContext('2d').getImageData(Math.round(c.width * x), Math.round(c.height * y), 1, 1).data];
      },
      [fx, fy],
    );

  test('the design fonts come with the page, ready before the map first draws', async () => {
    const ctx = await b.context();
    const outside = [];
    ctx.on('request', (r) => {
      if (!r.url().startsWith(b.url) && !r.url().startsWith('data:')) outside.push(r.url());
    });
    // Each text the map draws records whether its font was ready at that moment.
    await ctx.addInitScript(() => {
      window.__mapTexts = [];
      const fill = CanvasRenderingContext2D.prototype.fillText;
      CanvasRenderingContext2D.prototype.fillText = function (text, ...rest) {
        if (this.canvas.id === 'treemap')
          window.__mapTexts.push({ font: this.font, ready: document.fonts.check(this.font, text) });
        return fill.call(this, text, ...rest);
      };
    });
    const page = await newPage(ctx, { library: LIBRARY });
    await page.goto(b.url);
    const faces = await page.evaluate(async () => {
      await document.fonts.ready;
      const want = [
        '500 12px "Chakra Petch"',
        '600 12px "Chakra Petch"',
        '700 12px "Chakra Petch"',
        '400 12px "IBM Plex Sans"',
        '500 12px "IBM Plex Sans"',
        '600 12px "IBM Plex Sans"',
        '400 12px "IBM Plex Mono"',
        '500 12px "IBM Plex Mono"',
      ];
      const loaded = [];
      for (const f of want) if ((await document.fonts.load(f)).length) loaded.push(f);
      return loaded.length;
    });
    assert.equal(faces, 8);
    await page.waitForFunction(() => window.__mapTexts.some((x) => /IBM Plex Sans/.test(x.font)));
    const fallback = await page.evaluate(() => window.__mapTexts.filter((x) => !x.ready));
    assert.deepEqual(fallback, [], 'no name on the map is drawn in a fallback font');
    assert.deepEqual(outside, [], 'no font service is asked');
  });

  test('hover shows, click pins, its buttons work, outside click and Escape hide', async () => {
    const page = await open({ host: hostStandIn() });
    // The largest game (Orbit Racer 2, 50 GB of 79) fills the left strip of the map.
    const [x, y] = await canvasPoint(page, 0.2, 0.5);
    await page.mouse.move(x, y);
    assert.equal(await page.locator('#tip').isVisible(), true);
    assert.equal(await page.locator('#tip .tname').innerText(), 'Orbit Racer 2');
    assert.equal(await page.locator('#tip .tline').innerText(), 'Racing, Action · Orbit Works · 2021');
    assert.equal(await page.locator('#tip .tshort').innerText(), 'Fast.');
    assert.equal(await page.locator('#tip').getAttribute('class'), 'tip');
    await page.mouse.click(x, y);
    assert.equal(await page.locator('#tip').getAttribute('class'), 'tip pinned');
    const [x2, y2] = await canvasPoint(page, 0.9, 0.9);
    await page.mouse.move(x2, y2);
    assert.equal(await page.locator('#tip .tname').innerText(), 'Orbit Racer 2', 'a pinned tip ignores the pointer');

    await page.click('#tip [data-act="shelf"]');
    assert.equal(await page.locator('#tip [data-act="shelf"]').innerText(), 'Remove from shelf');
    assert.equal((await stored(page)).shelf.length, 1);
    assert.equal(await page.locator('#tip').isVisible(), true, 'the shelf button keeps the tip open');
    await page.click('#tip [data-act="shelf"]');
    assert.equal(await page.locator('#tip [data-act="shelf"]').innerText(), 'Add to shelf');
    await page.click('#tip [data-act="play"]');
    assert.equal(await page.locator('#tip').isVisible(), true, 'play leaves the tip as it is');

    await page.mouse.click(5, 5);
    assert.equal(await page.locator('#tip').isVisible(), false, 'a press outside hides a pinned tip');
    // Clicking the card's buttons may have scrolled the page, and lookups finishing may move
    // what is above the map: the point is read again where the map is now.
    await page.mouse.click(...(await canvasPoint(page, 0.2, 0.5)));
    assert.equal(await page.locator('#tip').isVisible(), true, 'a click on a tile pins its card again');
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('#tip').isVisible(), false);
    await page.mouse.click(...(await canvasPoint(page, 0.2, 0.5)));
    await page.click('#tip [data-act="info"]');
    assert.equal(await page.locator('#tip').isVisible(), false, 'info hides the tip');
  });

  test('keyboard only: the map takes the focus, arrows pick a tile, Space shows its card, Enter zooms in and Backspace out', async () => {
    const page = await open({ host: hostStandIn() });
    const say = () => page.locator('#tmSay').textContent();
    const trail = () => page.locator('#tmNav .trail').innerText();
    const onMap = () => page.evaluate(() => document.activeElement?.id === 'treemap');
    const legend = () => page.locator('#legend .li').allInnerTexts();
    await page.locator('#tmNav .zoom').last().focus();
    await page.keyboard.press('Tab');
    assert.equal(await onMap(), true);
    // By drive, then launcher, then size: D: holds Steam's two, C: Riot's and Epic's.
    assert.equal(await say(), 'Orbit Racer 2, 50.0 GB, Steam on D:, 1 of 4');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowDown');
    assert.equal(await say(), 'Arena Tactics, 8.00 GB, Riot on C:, 3 of 4');
    await page.keyboard.press('End');
    assert.equal(await say(), 'Lantern Keep, 1.00 GB, Epic Games on C:, 4 of 4');
    await page.keyboard.press('ArrowRight');
    assert.equal(await say(), 'Lantern Keep, 1.00 GB, Epic Games on C:, 4 of 4', 'the last tile stays');
    await page.keyboard.press('Home');
    assert.equal(await say(), 'Orbit Racer 2, 50.0 GB, Steam on D:, 1 of 4');

    // Space: the card, pinned, its buttons next in the Tab order; Escape gives the map the keyboard back.
    await page.keyboard.press('Space');
    assert.equal(await page.locator('#tip.pinned .tname').innerText(), 'Orbit Racer 2');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement?.closest('#tip')?.id), 'tip');
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('#tip').isVisible(), false);
    assert.equal(await onMap(), true);

    // Enter: into the tile's drive, then its launcher; there Enter shows the card.
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Enter');
    assert.equal(await trail(), 'All drives\n›\nD:');
    assert.equal(await say(), 'Orbit Racer 10, 20.0 GB, Steam on D:, 2 of 2', 'the keyboard stays on its game');
    await page.keyboard.press('Enter');
    assert.equal(await trail(), 'All drives\n›\nD:\n›\nSteam');
    assert.deepEqual(await legend(), ['Steam']);
    await page.keyboard.press('Enter');
    assert.equal(await page.locator('#tip.pinned .tname').innerText(), 'Orbit Racer 10');
    // The first Escape closes the card, the next ones zoom out; Backspace too.
    await page.keyboard.press('Escape');
    assert.equal(await trail(), 'All drives\n›\nD:\n›\nSteam');
    await page.keyboard.press('Escape');
    assert.equal(await trail(), 'All drives\n›\nD:');
    await page.keyboard.press('Backspace');
    assert.equal(await trail(), 'All drives');
    assert.deepEqual(await legend(), ['Steam', 'Epic Games', 'Riot']);
    await page.keyboard.press('Backspace');
    assert.equal(await trail(), 'All drives', 'the top stays');

    // The zoom buttons from the keyboard: the map takes the keyboard at the new level.
    await page.locator('#tmNav .zoom', { hasText: 'C:' }).focus();
    await page.keyboard.press('Enter');
    assert.equal(await trail(), 'All drives\n›\nC:');
    assert.equal(await onMap(), true);
    assert.deepEqual(await legend(), ['Epic Games', 'Riot']);
    assert.deepEqual(page.errors, []);
  });

  test('with the mouse: a double-click zooms in, the trail leads back; a filter that empties the zoom leaves it', async () => {
    const page = await open();
    const trail = () => page.locator('#tmNav .trail').innerText();
    const [x, y] = await canvasPoint(page, 0.2, 0.5);
    await page.mouse.dblclick(x, y);
    assert.equal(await trail(), 'All drives\n›\nD:');
    assert.deepEqual(await page.locator('#tmNav .zoom').allTextContents(), ['Steam 70.0 GB']);
    await page.mouse.dblclick(x, y);
    assert.equal(await trail(), 'All drives\n›\nD:\n›\nSteam');
    // A single click still shows the card.
    await page.mouse.click(x, y);
    assert.equal(await page.locator('#tip .tname').innerText(), 'Orbit Racer 2');
    await page.click('#tmNav button.crumb >> text=All drives');
    assert.equal(await trail(), 'All drives');
    await page.click('#tmNav .zoom >> text=C:');
    assert.equal(await trail(), 'All drives\n›\nC:');
    await page.fill('#search', 'orbit');
    await page.waitForFunction(() => document.querySelector('#tmNav .trail').textContent === 'All drives');
    assert.deepEqual(await page.locator('#legend .li').allInnerTexts(), ['Steam']);
  });

  test('a resize redraws the map and leaves no stale tooltip', async () => {
    const page = await open();
    const [x, y] = await canvasPoint(page, 0.2, 0.5);
    await page.mouse.click(x, y);
    assert.equal(await page.locator('#tip').isVisible(), true);
    const before = await page.evaluate(() => document.getElementById('treemap').width);
    await page.setViewportSize({ width: 1000, height: 900 });
    await page.waitForFunction((w) => document.getElementById('treemap').width !== w, before);
    await page.waitForFunction(() => document.getElementById('tip').hidden);
    assert.equal(await page.locator('#tip').isVisible(), false);
  });

  test('each tile is filled in its own launcher colour, labelled tiles and small ones alike', async () => {
    // Three launchers on two drives, sizes from a labelled 40 GB down to a sliver, so the tiles'
    // colour changes at every launcher's group and between labelled and unlabelled tiles.
    const clients = ['steam', 'epic', 'gog'];
    const locations = [];
    for (const drive of ['C:', 'D:'])
      for (const client of clients)
        locations.push({
          id: `${drive}${client}`,
          client,
          path: `${drive}\\${client}`,
          source: 'import',
          games: [40, 9, 3, 1, 0.3].map((gb, i) => ({
            name: `${client} ${drive} ${i}`,
            path: `${drive}\\${client}\\g${i}`,
            bytes: Math.round(gb * 1024 ** 3) + clients.indexOf(client),
          })),
        });
    const page = await newPage(await b.context(), {
      library: { locations, roots: [], drives: [], shelf: [], launchers: {}, icons: {}, meta: {} },
    });
    await page.goto(b.url);
    const [left, top] = await canvasPoint(page, 0, 0);
    const { width, height, scale, colours, surface } = await page.evaluate(() => {
      const c = document.getElementById('treemap');
      const style = getComputedStyle(document.documentElement);
      const hex = (name) => {
        const v = style.getPropertyValue(name).trim();
        return [1, 3, 5].map((i) => Number.parseInt(v.slice(i, i + 2), 16));
      };
      return {
        width: c.clientWidth,
        height: c.clientHeight,
        scale: c.width / c.clientWidth,
        colours: { steam: hex('--s1'), epic: hex('--s2'), gog: hex('--s3') },
        surface: hex('--surface'),
      };
    });
    const mix = (fg) => fg.map((v, i) => Math.round(v * 0.92 + surface[i] * 0.08));
    const near = (a, b) => a.slice(0, 3).every((v, i) => Math.abs(v - b[i]) <= 3);
    const seen = new Map(clients.map((c) => [c, 0]));
    for (let fy = 0.03; fy < 1; fy += 0.047)
      for (let fx = 0.01; fx < 1; fx += 0.023) {
        const [x, y] = [Math.round(width * fx), Math.round(height * fy)];
        await page.mouse.move(left + x, top + y);
        if (!(await page.locator('#tip').isVisible())) continue;
        const client = (await page.locator('#tip .tname').innerText()).split(' ')[0];
        const px = await page.evaluate(
          ([px, py]) => [...document.getElementById('treemap').getContext('2d').getImageData(px, py, 1, 1).data],
          [Math.round(x * scale), Math.round(y * scale)],
        );
        // A label's ink matches no launcher; a tile's own fill must be its launcher's alone.
        for (const other of clients)
          if (other !== client)
            assert.ok(!near(px, mix(colours[other])), `${client} tile at ${x},${y} in ${other}'s colour`);
        if (near(px, mix(colours[client]))) seen.set(client, seen.get(client) + 1);
      }
    for (const [client, n] of seen) assert.ok(n > 0, `no pixel of a ${client} tile in its colour`);
  });

  test('a theme toggle recolours the map', async () => {
    const page = await open({ theme: 'dark' });
    const near = (a, b) => a.slice(0, 3).every((v, i) => Math.abs(v - b[i]) <= 3);
    // Steam's slot colour at 92 % over the surface: dark #3987e5 on #1a2130, light #2a78d6 on #ffffff.
    const mix = (fg, bg) => fg.map((c, i) => Math.round(c * 0.92 + bg[i] * 0.08));
    const dark = await pixel(page, 0.2, 0.5);
    assert.ok(near(dark, mix([0x39, 0x87, 0xe5], [0x1a, 0x21, 0x30])), `dark pixel ${dark}`);
    await page.click('#themeBtn');
    const light = await pixel(page, 0.2, 0.5);
    assert.ok(near(light, mix([0x2a, 0x78, 0xd6], [0xff, 0xff, 0xff])), `light pixel ${light}`);
  });

  test('the legend groups the shared slot; an empty filter result shows the placeholder text', async () => {
    const page = await open();
    assert.deepEqual(await page.locator('#legend .li').allInnerTexts(), ['Steam', 'Epic Games', 'Riot']);
    await page.fill('#search', 'no such game');
    await page.waitForFunction(() => document.getElementById('legend').children.length === 0);
    const lit = await page.evaluate(() => {
      const c = document.getElementById('treemap');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let i = 3; i < d.length; i += 4) if (d[i]) n++;
      return n;
    });
    assert.ok(lit > 0 && lit < 20000, `only the placeholder text is drawn (${lit} pixels)`);
  });
});
