// Shared set-up for the end-to-end tests: build the page once, serve it from 127.0.0.1 on a
// random port, and drive Debian's Chromium with a fresh profile per test file.
import { createServer } from 'node:http';
import { chromium } from 'playwright-core';
import { readFileSync } from 'node:fs';
import { buildPage } from '../../scripts/build.mjs';

export const fixture = (name) => readFileSync(new URL(`../fixtures/${name}`, import.meta.url), 'utf8');
/** A report the real scanner wrote for a fixture PC (report/golden/). */
export const golden = (name) => readFileSync(new URL(`../../../report/golden/${name}`, import.meta.url), 'utf8');

const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/** Carried instead of the real scanner, so tests know its exact text, markup-like parts included. */
export const SCANNER_TEXT =
  '# stowly-scan.ps1 stand-in\n$out = "$env:USERPROFILE\\Desktop\\stowly-scan.json"\nWrite-Host \'<b>not markup</b> & </script> ü\'\n';

let htmlPromise;
/** The built document, built once per test process. */
export const pageHtml = () => (htmlPromise ??= buildPage({ scannerText: SCANNER_TEXT }));

export async function startServer(html) {
  const server = createServer((req, res) => {
    if (req.url === '/' || req.url.startsWith('/index.html')) {
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-store' });
      res.end(html);
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}/`, close: () => new Promise((r) => server.close(r)) };
}

/**
 * Opens a browser (playwright gives each launch a fresh temporary profile) and a server for the page.
 * `context(options)` makes a new isolated context whose requests to anything but the page's
 * own server fail at once, so no test waits on the network (the web fonts among them).
 */
export async function openBrowser({ html } = {}) {
  html ??= await pageHtml();
  const server = await startServer(html);
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS });
  const contexts = [];
  return {
    url: server.url,
    async context(options = {}) {
      const ctx = await browser.newContext({ viewport: { width: 1280, height: 900 }, ...options });
      await ctx.route(
        (u) => !u.href.startsWith(server.url) && !u.protocol.startsWith('data') && !u.protocol.startsWith('blob'),
        (r) => r.abort(),
      );
      ctx.setDefaultTimeout(5000);
      // Loading the page waits on the whole machine; a shared, busy one can take longer than a click.
      ctx.setDefaultNavigationTimeout(20000);
      contexts.push(ctx);
      return ctx;
    },
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

/**
 * A stand-in for the desktop host's bridge, installed before the page's scripts. It answers
 * commands from `answers` (name → value, {reject: text}, or {pending: true} for a call that never
 * ends) and records every call with the state of the page at that moment.
 */
export function hostStandIn(answers = {}) {
  return {
    script: (a) => {
      const calls = [];
      window.__hostCalls = calls;
      window.__hostListeners = {};
      window.stowlyHost = {
        invoke(name, args) {
          calls.push({
            name,
            args: args ?? null,
            // What the page had drawn when it called: the reveal must come after the first render.
            seen: {
              emptyShown: document.getElementById('emptyState')?.hidden === false,
              installedCount: document.getElementById('tabInstalledN')?.textContent ?? null,
            },
          });
          const a2 = a[name];
          if (a2 && typeof a2 === 'object' && 'reject' in a2) return Promise.reject(a2.reject);
          if (a2 && typeof a2 === 'object' && a2.pending === true) return new Promise(() => {});
          return Promise.resolve(a2 === undefined ? null : a2);
        },
        listen(event, handler) {
          (window.__hostListeners[event] ??= []).push(handler);
          return () => {};
        },
        pickFolder: async () => null,
        fetch: async () => {
          throw 'refused';
        },
      };
    },
    arg: answers,
  };
}

/**
 * Installs `window.__stored()`: the library as the page stored it, put together from its parts
 * and game lists with the empty members of the parts not written yet, or null when nothing is stored.
 */
function storedReader() {
  window.__stored = () => {
    let lib = null;
    for (const part of ['locations', 'shelf', 'meta', 'icons', 'leftovers', 'settings']) {
      const raw = localStorage.getItem(`stowly.v2.${part}`);
      if (raw !== null) lib = { ...lib, ...JSON.parse(raw) };
    }
    // Each location's games sit under a key of their own, which the location names.
    for (const loc of lib?.locations ?? []) {
      if (typeof loc.gamesRef !== 'string') continue;
      loc.games = JSON.parse(localStorage.getItem(`stowly.v2.games.${loc.gamesRef}`));
      delete loc.gamesRef;
      delete loc.gamesHash;
    }
    const empty = {
      locations: [],
      roots: [],
      drives: [],
      shelf: [],
      launchOverride: {},
      meta: {},
      icons: {},
      launchers: {},
    };
    return lib && { ...empty, ...lib };
  };
}

export async function newPage(ctx, { host, library, theme, colorScheme } = {}) {
  await ctx.addInitScript(storedReader);
  if (host) await ctx.addInitScript(host.script, host.arg);
  if (library !== undefined || theme !== undefined) {
    await ctx.addInitScript(
      ([lib, th]) => {
        // Seed storage only on the first load of this context, so reloads show what the page saved.
        // It goes under the key older pages used, which the page moves into its parts.
        if (sessionStorage.getItem('seeded')) return;
        sessionStorage.setItem('seeded', '1');
        if (lib !== undefined) localStorage.setItem('stowly.v1', typeof lib === 'string' ? lib : JSON.stringify(lib));
        if (th) localStorage.setItem('stowly.theme', th);
      },
      [library, theme],
    );
  }
  const page = await ctx.newPage();
  if (colorScheme) await page.emulateMedia({ colorScheme });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  page.errors = errors;
  return page;
}

/**
 * Opens the page in a context with its clock stopped a second after `time`, so that only the
 * test moves it, and returns once the page has told the host it is ready.
 */
export async function openStopped(ctx, url, { host, library, time }) {
  const page = await newPage(ctx, { host, library });
  await page.clock.install({ time });
  await page.clock.pauseAt(time + 1000);
  await page.goto(url);
  await page.clock.runFor(100);
  await page.waitForFunction(() => window.__hostCalls.some((c) => c.name === 'app_ready'));
  return page;
}

/** Imports a text through the hidden file input, as "Import scan JSON" does. */
export async function importByInput(page, text, name = 'scan.json') {
  await page.setInputFiles('#importFile', { name, mimeType: 'application/json', buffer: Buffer.from(text) });
}

/** Drops a file onto the page the way a file manager would. */
export async function dropFile(page, text, name) {
  await page.evaluate(
    ([t, n]) => {
      const dt = new DataTransfer();
      dt.items.add(new File([t], n, { type: 'application/json' }));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
    },
    [text, name],
  );
}

/** Waits for the toast to read exactly `text`. */
export async function expectToast(page, text) {
  await page.waitForFunction(
    (t) => {
      const el = document.getElementById('toast');
      return el.classList.contains('show') && el.textContent === t;
    },
    text,
    { timeout: 3000 },
  );
}

export const stored = (page) => page.evaluate(() => window.__stored());
