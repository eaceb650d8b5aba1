// The Shelf page inside the desktop host: cards, covers, reordering, keys and the picker.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { crc32, deflateSync } from 'node:zlib';
import { expectToast, openBrowser, openStopped, stored } from './harness.js';
import { desktopHost, hostCalls } from './desktop-host.js';
import { desktopLibrary, KEYS } from '../fixtures/desktop-library.mjs';

let b;
before(async () => {
  b = await openBrowser();
});
after(() => b?.close());

/** A plain grey PNG of the given size. */
function png(w, h) {
  const chunk = (type, data) => {
    const len = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([len, body, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 0; // greyscale
  const rows = Buffer.alloc((w + 1) * h, 0x80);
  for (let y = 0; y < h; y++) rows[y * (w + 1)] = 0;
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}
const dataUrl = (w, h) => `data:image/png;base64,${png(w, h).toString('base64')}`;
const ALL = [KEYS.orbit2, KEYS.orbit10, KEYS.lantern, KEYS.arena];
const T0 = Date.UTC(2025, 5, 1);

/** Opens the Shelf page; `images` maps URLs to PNG sizes the page may load, every other image fails. */
async function open({ answers, library, images = {} } = {}) {
  const ctx = await b.context();
  for (const [url, [w, h]] of Object.entries(images)) {
    await ctx.route(url, (r) => r.fulfill({ status: 200, contentType: 'image/png', body: png(w, h) }));
  }
  // The page's clock stands still, so no scan or lookup redraws the shelf behind a test's back
  // unless the test moves it.
  const page = await openStopped(ctx, b.url, { host: desktopHost({ answers }), library, time: T0 });
  await page.click('#tabs [data-page="shelf"]');
  return page;
}

const cardKeys = (page) => page.locator('#shelfGrid .gcard').evaluateAll((cs) => cs.map((c) => c.dataset.key));
const card = (page, key) => page.locator(`#shelfGrid .gcard[data-key="${key.replace(/\\/g, '\\\\')}"]`);

describe('reordering', () => {
  test('dragging onto the right half of the right neighbour moves one place; its left half changes nothing', async () => {
    const page = await open({ library: desktopLibrary({ shelf: ALL }) });
    const box = await card(page, KEYS.orbit10).boundingBox();
    await page.dragAndDrop('#shelfGrid .gcard >> nth=0', '#shelfGrid .gcard >> nth=1', {
      targetPosition: { x: box.width * 0.25, y: 20 },
    });
    assert.deepEqual(await cardKeys(page), ALL);
    await page.dragAndDrop('#shelfGrid .gcard >> nth=0', '#shelfGrid .gcard >> nth=1', {
      targetPosition: { x: box.width * 0.75, y: 20 },
    });
    assert.deepEqual(await cardKeys(page), [KEYS.orbit10, KEYS.orbit2, KEYS.lantern, KEYS.arena]);
    // Onto the left half of a card further on: it lands just before that card.
    await page.dragAndDrop('#shelfGrid .gcard >> nth=0', '#shelfGrid .gcard >> nth=3', {
      targetPosition: { x: 10, y: 20 },
    });
    assert.deepEqual(await cardKeys(page), [KEYS.orbit2, KEYS.lantern, KEYS.orbit10, KEYS.arena]);
    assert.deepEqual((await stored(page)).shelf, [KEYS.orbit2, KEYS.lantern, KEYS.orbit10, KEYS.arena]);
    assert.equal(await page.locator('.gcard.dragging, .gcard.over-before, .gcard.over-after').count(), 0);
  });

  test('the drop marker runs down the whole card, above its cover', async () => {
    const page = await open({ library: desktopLibrary({ shelf: ALL }) });
    const box = await card(page, KEYS.orbit10).boundingBox();
    await page.hover('#shelfGrid .gcard >> nth=0');
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.2, box.y + 30, { steps: 4 });
    await page.mouse.move(box.x + box.width * 0.25, box.y + 40, { steps: 2 });
    const marker = await card(page, KEYS.orbit10).evaluate((c) => {
      const m = getComputedStyle(c, '::after');
      return {
        on: c.classList.contains('over-before'),
        content: m.content,
        height: parseFloat(m.height),
        card: c.clientHeight,
        left: m.left,
        z: m.zIndex,
      };
    });
    await page.mouse.up();
    assert.equal(marker.on, true);
    assert.notEqual(marker.content, 'none');
    assert.ok(Math.abs(marker.height - marker.card) < 1, `${marker.height} of ${marker.card}`);
    assert.equal(marker.left, '0px');
    assert.ok(Number(marker.z) > 0);
  });

  test('Alt+Left/Right swap with the neighbour, nothing at either end, focus stays on the moved card', async () => {
    const page = await open({ library: desktopLibrary({ shelf: ALL }) });
    await card(page, KEYS.orbit2).focus();
    await page.keyboard.press('Alt+ArrowLeft');
    assert.deepEqual(await cardKeys(page), ALL);
    await page.keyboard.press('Alt+ArrowRight');
    assert.deepEqual(await cardKeys(page), [KEYS.orbit10, KEYS.orbit2, KEYS.lantern, KEYS.arena]);
    assert.equal(await page.evaluate(() => document.activeElement?.dataset.key), KEYS.orbit2);
    await card(page, KEYS.arena).focus();
    await page.keyboard.press('Alt+ArrowRight');
    assert.deepEqual(await cardKeys(page), [KEYS.orbit10, KEYS.orbit2, KEYS.lantern, KEYS.arena]);
    await page.keyboard.press('Alt+ArrowLeft');
    assert.deepEqual((await stored(page)).shelf, [KEYS.orbit10, KEYS.orbit2, KEYS.arena, KEYS.lantern]);
  });

  test('a redraw by background work keeps the keyboard on its card and waits for a drag to end', async () => {
    // Every lookup fails, so the run ends a few seconds in with a full redraw.
    const page = await open({ library: desktopLibrary({ shelf: ALL }) });
    await card(page, KEYS.orbit10).locator('[data-act="info"]').focus();
    const grid = await page.locator('#shelfGrid').elementHandle();
    await page.evaluate((g) => {
      g.firstElementChild.dataset.old = '1';
    }, grid);
    await page.clock.runFor(10000);
    await page.waitForFunction(() => !document.querySelector('#shelfGrid [data-old]'), null, { timeout: 3000 });
    assert.deepEqual(
      await page.evaluate(() => [
        document.activeElement?.closest('.gcard')?.dataset.key,
        document.activeElement?.dataset.act,
      ]),
      [KEYS.orbit10, 'info'],
    );

    // The same redraw during a drag leaves the dragged card in place until the drag ends.
    await page.evaluate(() => {
      const first = document.querySelector('#shelfGrid .gcard');
      first.dataset.old = '1';
      first.dispatchEvent(new DragEvent('dragstart', { bubbles: true, dataTransfer: new DataTransfer() }));
      window.dispatchEvent(new Event('online'));
    });
    await page.clock.runFor(10000);
    await page.waitForTimeout(100);
    assert.equal(await page.locator('#shelfGrid .gcard[data-old].dragging').count(), 1);
    await page.evaluate(() =>
      document.querySelector('#shelfGrid .gcard[data-old]').dispatchEvent(new DragEvent('dragend', { bubbles: true })),
    );
    assert.equal(await page.locator('#shelfGrid [data-old], #shelfGrid .dragging').count(), 0);
    assert.deepEqual(await cardKeys(page), ALL);
  });
});

describe('cards', () => {
  test('a removed location leaves a dimmed card with only removal; Enter plays, Delete removes', async () => {
    const lib = desktopLibrary({ shelf: [KEYS.orbit2, KEYS.lantern] });
    lib.locations = lib.locations.filter((l) => l.client !== 'epic');
    const page = await open({ library: lib });
    const missing = card(page, KEYS.lantern);
    assert.match(await missing.getAttribute('class'), /\bmissing\b/);
    assert.equal(await missing.locator('.tn').innerText(), 'lanternkeep');
    assert.equal(await missing.locator('.ov').innerText(), 'Not installed any more');
    assert.deepEqual(await missing.locator('button').evaluateAll((bs) => bs.map((x) => x.dataset.act)), ['remove']);
    assert.equal(await missing.evaluate((c) => getComputedStyle(c).opacity), '0.55');
    // A click on a missing card's cover starts nothing.
    await missing.locator('.cov').click();
    await missing.focus();
    await page.keyboard.press('Enter');
    assert.deepEqual(await hostCalls(page, 'launch_game'), []);

    await card(page, KEYS.orbit2).locator('.tb').click();
    assert.deepEqual(await hostCalls(page, 'launch_game'), [], 'the title block does nothing');
    await card(page, KEYS.orbit2).focus();
    await page.keyboard.press('Enter');
    await expectToast(page, 'Starting Orbit Racer 2…');
    // Only the Play button starts a game: a click on the picture's corner or beside the button does not.
    const cov = card(page, KEYS.orbit2).locator('.cov');
    const box = await cov.boundingBox();
    for (const position of [
      { x: 4, y: 4 },
      { x: box.width - 4, y: box.height - 4 },
      { x: 30, y: 60 },
    ]) {
      await cov.click({ position });
    }
    await page.waitForTimeout(100);
    assert.equal((await hostCalls(page, 'launch_game')).length, 1);
    await card(page, KEYS.orbit2).locator('[data-act="play"]').click();
    await page.waitForFunction(() => window.__hostCalls.filter((c) => c.name === 'launch_game').length === 2);

    await missing.focus();
    await page.keyboard.press('Delete');
    assert.deepEqual(await cardKeys(page), [KEYS.orbit2]);
    await card(page, KEYS.orbit2).hover();
    await card(page, KEYS.orbit2).locator('[data-act="remove"]').click();
    assert.deepEqual(await cardKeys(page), []);
    assert.equal(await page.locator('#shelfEmpty').isVisible(), true);
    assert.equal(await page.locator('#shelfCount').innerText(), '');
    assert.equal(await page.locator('#tabShelfN').innerText(), '');
  });

  test('keyboard only: one Tab stop per card, its buttons on the arrows, Delete with Undo keeps the focus near', async () => {
    const page = await open({ library: desktopLibrary({ shelf: ALL }) });
    const focused = () =>
      page.evaluate(() => [
        document.activeElement?.closest('.gcard')?.dataset.key ?? null,
        document.activeElement?.dataset.act ?? null,
      ]);
    // The keys are told on the page.
    assert.match(await page.locator('#shelfKeys').innerText(), /Alt\+← \/ Alt\+→ moves it along the shelf/);
    await page.locator('#shelfAddBtn').focus();
    const walk = [];
    for (let i = 0; i < ALL.length; i++) {
      await page.keyboard.press('Tab');
      walk.push(await focused());
    }
    assert.deepEqual(
      walk,
      ALL.map((k) => [k, null]),
    );
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    assert.deepEqual(await focused(), [KEYS.orbit10, null]);

    // Down reaches the buttons, the arrows walk them, Escape goes back to the card.
    await page.keyboard.press('ArrowDown');
    assert.deepEqual(await focused(), [KEYS.orbit10, 'play']);
    await page.keyboard.press('ArrowRight');
    assert.deepEqual(await focused(), [KEYS.orbit10, 'info']);
    await page.keyboard.press('ArrowRight');
    assert.deepEqual(await focused(), [KEYS.orbit10, 'remove']);
    await page.keyboard.press('ArrowRight');
    assert.deepEqual(await focused(), [KEYS.orbit10, 'play']);
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('infoDlg').open);
    await page.keyboard.press('Escape');
    await card(page, KEYS.orbit10).focus();
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Escape');
    assert.deepEqual(await focused(), [KEYS.orbit10, null]);

    // Delete: the card that took its place has the focus, the toast offers Undo.
    await page.keyboard.press('Delete');
    assert.deepEqual(await cardKeys(page), [KEYS.orbit2, KEYS.lantern, KEYS.arena]);
    assert.deepEqual(await focused(), [KEYS.lantern, null]);
    assert.equal(await page.locator('#toast .tmsg').innerText(), 'Removed Orbit Racer 10 from the shelf.');
    assert.equal(await page.locator('#toast .tact').innerText(), 'Undo');
    await page.keyboard.press('Control+z');
    assert.deepEqual(await cardKeys(page), ALL);
    assert.deepEqual((await stored(page)).shelf, ALL);
    assert.deepEqual(await focused(), [KEYS.orbit10, null]);
    assert.equal(await page.locator('#toast.show').count(), 0);
    // Undo is spent: a second Ctrl+Z changes nothing.
    await page.keyboard.press('Control+z');
    assert.deepEqual(await cardKeys(page), ALL);

    // The last card's place goes to the one before it; the toast's button undoes too.
    await card(page, KEYS.arena).focus();
    await page.keyboard.press('Delete');
    assert.deepEqual(await focused(), [KEYS.lantern, null]);
    await page.locator('#toast .tact').click();
    assert.deepEqual(await cardKeys(page), ALL);
    assert.deepEqual(await focused(), [KEYS.arena, null]);
    assert.deepEqual(await hostCalls(page, 'launch_game'), []);
  });

  test('the info button opens the detail dialog', async () => {
    const page = await open({ library: desktopLibrary({ shelf: [KEYS.arena] }) });
    await card(page, KEYS.arena).hover();
    await card(page, KEYS.arena).locator('[data-act="info"]').click();
    assert.equal(await page.locator('#infoDlg h2').innerText(), 'Arena Tactics');
  });
});

describe('covers', () => {
  const CAPSULE = '**/store_item_assets/steam/apps/1002/capsule_616x353.jpg';
  const HEADER = 'https://cdn.example/apps/1002/header.jpg';
  const withInfo = (extra = {}) =>
    desktopLibrary({
      shelf: [KEYS.orbit2],
      meta: {
        [KEYS.orbit2]: {
          source: 'steam',
          steamAppId: '1002',
          name: 'Orbit Racer 2',
          genres: [],
          header: HEADER,
          fetchedAt: 'x',
        },
      },
      ...extra,
    });
  const cover = (page) => card(page, KEYS.orbit2).locator('.cov');
  const coverState = (page) =>
    cover(page).evaluate((c) => ({
      cls: [...c.classList].filter((x) => x !== 'cov').sort(),
      art: c.querySelector('img.art').getAttribute('src'),
    }));

  test('store art: the capsule, else the header, else the initials', async () => {
    let page = await open({ library: withInfo(), images: { [CAPSULE]: [616, 353] } });
    await page.waitForFunction(() => document.querySelector('#shelfGrid .cov.has-img'));
    assert.match((await coverState(page)).art, /\/apps\/1002\/capsule_616x353\.jpg$/);
    assert.equal(await cover(page).locator('.ini').isVisible(), false);

    page = await open({ library: withInfo(), images: { [HEADER]: [460, 215] } });
    await page.waitForFunction(
      (h) => document.querySelector('#shelfGrid .cov.has-img img.art')?.getAttribute('src') === h,
      HEADER,
    );

    page = await open({ library: withInfo() });
    await page.waitForFunction((h) => document.querySelector('#shelfGrid img.art')?.getAttribute('src') === h, HEADER);
    await page.waitForTimeout(200);
    assert.deepEqual((await coverState(page)).cls, []);
    assert.equal(await cover(page).locator('.ini').innerText(), 'OR');
    assert.equal(await cover(page).locator('.nm').innerText(), 'Orbit Racer 2');
  });

  test('local art comes first, is read once per run, and a portrait picture fills the box', async () => {
    const library = withInfo();
    library.locations[0].games[0].art = {
      header: null,
      cover: 'D:\\Steam\\appcache\\librarycache\\1002_library_600x900.jpg',
    };
    const page = await open({ library, answers: { read_image: dataUrl(60, 90) } });
    await page.waitForFunction(() => document.querySelector('#shelfGrid .cov.has-img'));
    assert.deepEqual((await coverState(page)).cls, ['has-img', 'portrait']);
    assert.match((await coverState(page)).art, /^data:image\/png/);
    assert.equal(
      await cover(page)
        .locator('img.art')
        .evaluate((i) => getComputedStyle(i).objectFit),
      'cover',
    );
    const box = await cover(page).boundingBox();
    assert.ok(Math.abs(box.width / box.height - 460 / 215) < 0.02, `${box.width}x${box.height}`);
    // Another drawing of the shelf reads nothing again.
    await page.click('#tabs [data-page="installed"]');
    await page.click('#tabs [data-page="shelf"]');
    await card(page, KEYS.orbit2).focus();
    await page.keyboard.press('Alt+ArrowRight');
    await page.waitForFunction(() => document.querySelector('#shelfGrid .cov.has-img'));
    assert.deepEqual(
      (await hostCalls(page, 'read_image')).map((c) => c.args),
      [{ path: 'D:\\Steam\\appcache\\librarycache\\1002_library_600x900.jpg' }],
    );
  });

  test('a landscape picture is fitted whole', async () => {
    const library = withInfo();
    library.locations[0].games[0].art = { header: 'D:\\h.jpg', cover: 'D:\\c.jpg' };
    const page = await open({ library, answers: { read_image: dataUrl(460, 215) } });
    await page.waitForFunction(() => document.querySelector('#shelfGrid .cov.has-img'));
    assert.deepEqual((await coverState(page)).cls, ['has-img']);
    assert.equal(
      await cover(page)
        .locator('img.art')
        .evaluate((i) => getComputedStyle(i).objectFit),
      'contain',
    );
    assert.deepEqual(
      (await hostCalls(page, 'read_image')).map((c) => c.args.path),
      ['D:\\h.jpg'],
    );
  });

  test("the executable's icon, stored in the library; a failed extraction is not tried again", async () => {
    const icon = dataUrl(32, 32);
    const library = desktopLibrary({ shelf: [KEYS.lantern] });
    let page = await open({ library, answers: { exe_icon: icon } });
    await page.waitForFunction(() => document.querySelector('#shelfGrid .cov.has-ico img.ico'));
    assert.deepEqual(
      (await hostCalls(page, 'exe_icon')).map((c) => c.args),
      [{ path: 'C:\\Program Files\\Epic Games\\LanternKeep\\Keep.exe', size: 128 }],
    );
    assert.equal((await stored(page)).icons[`ico2|${KEYS.lantern}`], icon);
    assert.equal(await card(page, KEYS.lantern).locator('.ini').isVisible(), false);
    assert.equal(await card(page, KEYS.lantern).locator('.nm').isVisible(), true);

    page = await open({ library, answers: { exe_icon: { reject: 'no icon' } } });
    await page.waitForFunction(() => window.__stored().icons[Object.keys(window.__stored().icons)[0]] === '');
    await page.reload();
    await page.clock.runFor(100);
    await page.waitForFunction(() => window.__hostCalls.some((c) => c.name === 'app_ready'));
    await page.click('#tabs [data-page="shelf"]');
    await page.waitForTimeout(100);
    assert.deepEqual(await hostCalls(page, 'exe_icon'), []);
    assert.equal(await card(page, KEYS.lantern).locator('.ini').innerText(), 'LK');
  });
});

describe('the add-games picker', () => {
  const meta = {
    [KEYS.orbit2]: { source: 'steam', name: 'Orbit Racer 2', genres: ['Racing', 'Action'], fetchedAt: 'x' },
    [KEYS.orbit10]: { source: 'steam', name: 'Orbit Racer 10', genres: ['Racing'], fetchedAt: 'x' },
    [KEYS.arena]: { source: 'wikidata', name: 'Arena Tactics', genres: ['Strategy'], fetchedAt: 'x' },
  };
  const rows = (page) => page.locator('#pickList .pick-row b').allInnerTexts();

  test('genre chips, search, "Add" and "Add all shown"', async () => {
    const page = await open({ library: desktopLibrary({ meta }) });
    await page.click('#shelfAddBtn');
    await page.clock.runFor(50);
    await page.waitForFunction(() => document.activeElement?.id === 'pickSearch');
    assert.deepEqual(await page.locator('#pickGenres .chip').allInnerTexts(), ['Action', 'Racing', 'Strategy']);
    assert.deepEqual(await rows(page), ['Arena Tactics', 'Lantern Keep', 'Orbit Racer 10', 'Orbit Racer 2']);
    assert.equal(await page.locator('#pickAddAll').innerText(), 'Add all shown (4)');

    await page.click('#pickGenres .chip[data-g="Racing"]');
    assert.deepEqual(await rows(page), ['Orbit Racer 10', 'Orbit Racer 2']);
    await page.fill('#pickSearch', 'STEAM 10');
    assert.deepEqual(await rows(page), []);
    await page.fill('#pickSearch', 'racer 1');
    assert.deepEqual(await rows(page), ['Orbit Racer 10']);
    await page.click('#pickList [data-act="add"]');
    assert.deepEqual((await stored(page)).shelf, [KEYS.orbit10]);
    assert.equal(
      await page.locator('#pickList').innerText(),
      'Nothing matches, or everything is on the shelf already.',
    );
    assert.equal(await page.locator('#pickAddAll').isDisabled(), true);

    await page.fill('#pickSearch', '');
    await page.click('#pickGenres .chip[data-g="Racing"]');
    assert.equal(await page.locator('#pickAddAll').innerText(), 'Add all shown (3)');
    await page.click('#pickAddAll');
    assert.deepEqual((await stored(page)).shelf, [KEYS.orbit10, KEYS.arena, KEYS.lantern, KEYS.orbit2]);
    assert.equal(
      await page.locator('#pickList').innerText(),
      'Nothing matches, or everything is on the shelf already.',
    );
    assert.equal(await page.locator('#pickAddAll').innerText(), 'Add all shown');
    assert.equal(await page.locator('#pickAddAll').isDisabled(), true);
    await page.click('#pickDone');
    assert.deepEqual(await cardKeys(page), [KEYS.orbit10, KEYS.arena, KEYS.lantern, KEYS.orbit2]);
  });

  test('Escape in the search field closes the dialog, with or without text in it', async () => {
    const page = await open({ library: desktopLibrary({ meta }) });
    for (const text of ['', 'orbit']) {
      await page.click('#shelfAddBtn');
      await page.clock.runFor(50);
      await page.waitForFunction(() => document.activeElement?.id === 'pickSearch');
      if (text) await page.keyboard.type(text);
      await page.keyboard.press('Escape');
      assert.equal(await page.evaluate(() => document.getElementById('pickDlg').open), false, `with "${text}"`);
    }
  });
});
