// axe-core over the filled dashboard (its rows, the install roots among them, and a search that
// finds nothing with the sections above the table folded), the Reclaim page, the shelf and the
// dialogs, in both themes and both modes: no serious or critical violation
// (text contrast, keyboard reach, names of controls).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { hostStandIn, newPage, openBrowser } from './harness.js';
import { KEYS, desktopLibrary } from '../fixtures/desktop-library.mjs';

const AXE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

let b;
before(async () => {
  b = await openBrowser();
});
after(() => b?.close());

/** The serious and critical violations on the page as it is, one line per element. */
async function violations(page) {
  await page.addScriptTag({ content: AXE });
  return page.evaluate(async () => {
    const { violations: found } = await window.axe.run(document, { resultTypes: ['violations'] });
    return found
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .flatMap((v) =>
        v.nodes.map((n) => `${v.id}: ${n.target.join(' ')} ${n.failureSummary.split('\n').slice(-1)[0]}`),
      );
  });
}

const GB = 1024 ** 3;

/** The fixture library with every kind of row filled: roots that exist and one that is gone, a
 * location the last check could not see, and leftovers for the Reclaim page. */
function filledLibrary() {
  const library = desktopLibrary({
    shelf: [KEYS.orbit2, KEYS.lantern],
    meta: {
      [KEYS.orbit2]: {
        source: 'steam',
        steamAppId: '1002',
        name: 'Orbit Racer 2',
        genres: ['Racing'],
        fetchedAt: 'x',
      },
    },
    roots: [
      { client: 'steam', path: 'D:\\SteamLibrary', from: 'libraryfolders.vdf', exists: true },
      { client: 'epic', path: 'C:\\Program Files\\Epic Games', from: 'default folder', exists: true },
      { client: 'gog', path: 'E:\\GOG Games', from: 'registry', exists: false },
    ],
    leftovers: [
      {
        client: 'steam',
        path: 'D:\\SteamLibrary\\steamapps\\common\\Half-Life 2',
        kind: 'orphan',
        bytes: 3 * GB,
        files: 40,
        from: 'steamapps\\common',
        scannedAt: '2025-05-01T00:00:00Z',
      },
    ],
  });
  library.locations[0].notChecked = { reason: 'E:\\SteamLibrary could not be read: Access is denied.' };
  library.autoCheck = { every: '1h', leaveOut: ['E:\\Old Games'] };
  return library;
}

for (const theme of ['dark', 'light']) {
  for (const mode of ['desktop', 'browser']) {
    test(`${theme} theme, ${mode}: the dashboard, Reclaim, the shelf and the dialogs pass axe`, async () => {
      const ctx = await b.context({ viewport: { width: 1380, height: 900 } });
      const page = await newPage(ctx, {
        library: filledLibrary(),
        theme,
        ...(mode === 'desktop' ? { host: hostStandIn({ scan_pc: { pending: true } }) } : {}),
      });
      await page.goto(b.url);
      await page.locator('#tbody tr').first().waitFor();
      await page.locator('#roots .rrow .good').first().waitFor();
      await page.locator('#locs .lnote').first().waitFor();
      assert.deepEqual(await violations(page), []);
      if (mode === 'desktop') {
        // The detail dialog with every button it offers: the shelf, the folder, the store page.
        await page.locator('#tbody tr:has(.gname:text-is("Orbit Racer 2")) [data-act="info"]').click();
        await page.locator('#infoDlg [data-act="folder"]').waitFor();
        assert.deepEqual(await violations(page), []);
        await page.keyboard.press('Escape');
      }
      // A search that finds nothing, with the sections above the table folded.
      await page.click('button[data-fold="locations"]');
      await page.click('button[data-fold="roots"]');
      await page.fill('#search', 'counter strike');
      await page.locator('#tbody tr.none').waitFor();
      await page.locator('#byClient [data-act="reset-filters"]').waitFor();
      assert.deepEqual(await violations(page), []);
      await page.click('#resetFilters');
      // The map zoomed into a drive: its trail and zoom buttons.
      await page.locator('#tmNav .zoom').first().click();
      await page.locator('#tmNav .trail button.crumb').waitFor();
      assert.deepEqual(await violations(page), []);
      // In the browser Reclaim is a panel of the one page; the host shows it as a page of its own.
      if (mode === 'desktop') await page.click('#tabs [data-page="reclaim"]');
      await page.locator('#reclaimBody .rcitem').first().waitFor();
      assert.deepEqual(await violations(page), []);
      if (mode === 'desktop') {
        await page.click('#tabs [data-page="shelf"]');
        await page.locator('#shelfGrid .gcard').first().waitFor();
        assert.deepEqual(await violations(page), []);
        // A removed card's toast with its Undo button.
        await page.locator('#shelfGrid .gcard').first().focus();
        await page.keyboard.press('Delete');
        await page.locator('#toast.show .tact').waitFor();
        assert.deepEqual(await violations(page), []);
        await page.click('#settingsBtn');
        await page.locator('#settingsBody .unseen li').first().waitFor();
        await page.locator('#settingsBody .leaveout li').first().waitFor();
        assert.deepEqual(await violations(page), []);
      } else {
        await page.click('#scriptBtn');
        await page.locator('#scriptDlg').waitFor();
        assert.deepEqual(await violations(page), []);
      }
    });
  }
}
