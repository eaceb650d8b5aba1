// Drives the real Stowly executable through WebKitGTK's WebDriver: the real host, the real
// page in its real web view. The app allows automation only when started with --automation.
import { spawn } from 'node:child_process';
import { mkdtemp, mkdir, readFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { homedir, tmpdir } from 'node:os';
import { join } from 'node:path';

export const STOWLY_BIN = process.env.STOWLY_BIN;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

// The text a recording stand-in wrote to `record` once a line of it matches `pattern`; fails
// after 20 seconds naming what was recorded.
export async function waitForRecord(record, pattern) {
  for (let i = 0; i < 100; i++) {
    const text = await readFile(record, 'utf8');
    if (pattern.test(text)) return text;
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error(`no recorded call matching ${pattern}: ${await readFile(record, 'utf8')}`);
}

export async function newHome() {
  const home = await mkdtemp(join(tmpdir(), 'stowly-app-'));
  await mkdir(join(home, '.config'), { recursive: true });
  return home;
}

async function request(method, url, body) {
  const res = await fetch(url, {
    method,
    headers: body ? { 'Content-Type': 'application/json' } : {},
    body: body ? JSON.stringify(body) : undefined,
  });
  const json = await res.json().catch(() => ({}));
  if (!res.ok) throw new Error(`${method} ${url}: ${res.status} ${JSON.stringify(json.value ?? json)}`);
  return json.value;
}

// Starts the driver with the app's environment (the driver passes it on to the app it
// launches) and opens a session on the app.
export async function startApp({ home, env = {}, path, ready = true } = {}) {
  if (!STOWLY_BIN) throw new Error('STOWLY_BIN must name the stowly executable');
  home ??= await newHome();
  const port = await freePort();
  const appEnv = { ...process.env, HOME: home, WEBKIT_DISABLE_COMPOSITING_MODE: '1', ...env };
  for (const key of ['XDG_CONFIG_HOME', 'XDG_CACHE_HOME', 'XDG_DATA_HOME']) delete appEnv[key];
  // The sample PC is scanned by the PowerShell scanner; a sample Linux home (STOWLY_SCAN_ROOT)
  // by the native one.
  if (!('STOWLY_SCAN' in env) && !env.STOWLY_SCAN_ROOT) appEnv.STOWLY_SCAN = 'powershell';
  // The app gets a home of its own; PowerShell stays reachable from the real one.
  appEnv.PATH = [path, process.env.PATH, join(homedir(), '.dotnet/tools')].filter(Boolean).join(':');
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { env: appEnv, stdio: ['ignore', 'ignore', 'pipe'] });
  let driverLog = '';
  driver.stderr.on('data', (d) => { driverLog += d; });
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; ; i++) {
    const up = await fetch(`${base}/status`).then((r) => r.ok, () => false);
    if (up) break;
    if (i > 100) throw new Error(`WebKitWebDriver did not start: ${driverLog}`);
    await sleep(100);
  }
  const session = await request('POST', `${base}/session`, {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: STOWLY_BIN, args: ['--automation'] } } },
  });
  const app = new App(base, session.sessionId, driver, home, () => driverLog);
  await app.waitFor(() => document.readyState !== 'loading' && !!window.stowlyHost, { what: 'the page' });
  // Ready for input once the window shows the page and the start-up cover is gone.
  if (ready) await app.waitFor(() => document.readyState === 'complete' && document.visibilityState === 'visible' &&
    !document.querySelector('#splash:not(.gone)'), { what: 'the window to show the page' });
  return app;
}

export class App {
  constructor(base, id, driver, home, log) {
    this.url = `${base}/session/${id}`;
    this.log = log;  // what the app and the driver wrote to standard error so far
    this.driver = driver;
    this.home = home;
  }

  // Runs a function in the page and returns its (JSON-able) result.
  exec(fn, ...args) {
    return request('POST', `${this.url}/execute/sync`, { script: `return (${fn}).apply(null, arguments)`, args });
  }

  // Runs an async function in the page: resolves with its value or rejects with its error text.
  async run(fn, ...args) {
    const out = await request('POST', `${this.url}/execute/async`, {
      script: `const done = arguments[arguments.length - 1];
        Promise.resolve().then(() => (${fn}).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
          .then((value) => done({ value }), (e) => done({ error: typeof e === 'string' ? e : String(e && e.message || e) }));`,
      args,
    });
    if (out && 'error' in out) throw new Error(out.error);
    return out?.value;
  }

  async waitFor(fn, { timeout = 30000, args = [], what = String(fn) } = {}) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await this.exec(fn, ...args).catch(() => null);
      if (value) return value;
      if (Date.now() > end) throw new Error(`timed out waiting for: ${what}`);
      await sleep(150);
    }
  }

  // A real click, delivered through the web view's input path.
  async click(css) {
    // Sections far below the fold skip layout until they come near the view; bring the
    // target there first, as a user scrolling to it would.
    // A change redraws the panel a moment later, so the element found may be replaced before
    // the driver takes hold of it; a user would simply click the new one.
    for (let attempt = 1; ; attempt++) {
      await this.exec((c) => document.querySelector(c)?.scrollIntoView({ block: 'center' }), css);
      await sleep(100);
      try {
        const el = await request('POST', `${this.url}/element`, { using: 'css selector', value: css });
        await request('POST', `${this.url}/element/${Object.values(el)[0]}/click`, {});
        return;
      } catch (error) {
        if (attempt >= 3 || !/stale element/.test(String(error?.message))) throw error;
      }
    }
  }

  async type(css, text) {
    const el = await request('POST', `${this.url}/element`, { using: 'css selector', value: css });
    await request('POST', `${this.url}/element/${Object.values(el)[0]}/value`, { text });
  }

  async screenshot() {
    return Buffer.from(await request('GET', `${this.url}/screenshot`), 'base64');
  }

  async close() {
    await request('DELETE', this.url).catch(() => {});
    this.driver.kill('SIGTERM');
    await new Promise((r) => (this.driver.exitCode !== null ? r() : this.driver.once('exit', r)));
  }
}
