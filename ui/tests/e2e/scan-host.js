// Folder trees for the scan tests: on disk behind a stand-in host bridge (desktop mode), and in
// the browser's origin-private file system behind a stand-in directory picker (browser mode).
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

/** Writes a tree under `dir`. */
export function writeTree(dir, tree) {
  mkdirSync(dir, { recursive: true });
  for (const [name, v] of Object.entries(tree)) {
    if (typeof v === 'string') writeFileSync(join(dir, name), v);
    else writeTree(join(dir, name), v);
  }
}

/**
 * A temporary folder standing in for the PC's drives: "D:\Games" lives at <base>/D/Games.
 * `drives` maps a drive letter to its tree. Folders named in `denied` (Windows paths) cannot be
 * listed, as a folder without read access or a drive gone offline: `list_dir` fails with the
 * system's text and `measure_dir` leaves them out, as the host does.
 */
export function fakeDrives(drives) {
  const denied = new Set();
  const key = (path) => String(path).toLowerCase().replace(/\\+$/, '');
  const deny = (path) => {
    if (denied.has(key(path))) throw Object.assign(new Error('Access is denied. (os error 5)'), { code: 'EACCES' });
  };
  const base = mkdtempSync(join(tmpdir(), 'stowly-drives-'));
  for (const [letter, tree] of Object.entries(drives)) writeTree(join(base, letter), tree);
  const local = (path) => {
    const m = /^([A-Za-z]):(.*)$/.exec(String(path));
    if (!m) throw new Error(`${path}: The system cannot find the path specified. (os error 3)`);
    return join(base, m[1].toUpperCase(), ...m[2].split('\\').filter(Boolean));
  };
  const byName = (a, b) => (a.toLowerCase() < b.toLowerCase() ? -1 : a.toLowerCase() > b.toLowerCase() ? 1 : 0);
  const commands = {
    list_dir({ path }) {
      deny(path);
      const entries = readdirSync(local(path), { withFileTypes: true });
      return {
        dirs: entries
          .filter((e) => e.isDirectory())
          .map((e) => e.name)
          .sort(byName),
        files: entries
          .filter((e) => e.isFile())
          .map((e) => e.name)
          .sort(byName),
      };
    },
    read_text: ({ path }) => readFileSync(local(path), 'utf8'),
    measure_dir({ path }) {
      let bytes = 0;
      let files = 0;
      let newest = null;
      const stack = [];
      try {
        stack.push([local(path), path]);
      } catch {
        return { bytes: 0, files: 0, lastModifiedMs: null };
      }
      while (stack.length) {
        const [dir, win] = stack.pop();
        let entries;
        try {
          deny(win);
          entries = readdirSync(dir, { withFileTypes: true });
        } catch {
          continue;
        }
        for (const e of entries) {
          if (e.isDirectory()) stack.push([join(dir, e.name), `${win.replace(/\\+$/, '')}\\${e.name}`]);
          else if (e.isFile()) {
            const st = statSync(join(dir, e.name));
            bytes += st.size;
            files++;
            newest = Math.max(newest ?? 0, Math.floor(st.mtimeMs));
          }
        }
      }
      return { bytes, files, lastModifiedMs: newest };
    },
  };
  return {
    base,
    /** Answers one command the way the host does: a result, or a thrown plain text. */
    async call(name, args, delayMs = 0) {
      if (delayMs) await new Promise((r) => setTimeout(r, delayMs));
      try {
        return { ok: commands[name](args) };
      } catch (err) {
        // The host's texts are the system's: a missing folder reads as Windows says it.
        const system = err.code === 'ENOENT' ? 'The system cannot find the path specified. (os error 3)' : err.message;
        const text = err.code ? `${args.path}: ${system}` : String(err.message ?? err);
        return { error: text };
      }
    },
    /** Makes the folders unreadable (none when called without any). */
    deny(...paths) {
      denied.clear();
      for (const p of paths) denied.add(key(p));
    },
    remove: () => rmSync(base, { recursive: true, force: true }),
  };
}

/**
 * The desktop host's bridge for scan tests. File commands go to `drives` through an exposed
 * function; `scan_pc` stays pending until the test answers it (window.__scan.answer / .fail)
 * or `stop_scan` stops it (unless window.__scan.stopFails holds the text that call fails with);
 * `scan-line` listeners can be fed with window.__emit; the folder dialog answers window.__pick;
 * `running_games` names the folders of window.__running.
 * Every call is recorded in window.__hostCalls.
 */
export async function scanHost(ctx, drives, { measureDelayMs = 0 } = {}) {
  await ctx.exposeFunction('__fsCall', (name, args) =>
    drives.call(name, args, name === 'measure_dir' ? measureDelayMs : 0),
  );
  await ctx.addInitScript(() => {
    const calls = [];
    window.__hostCalls = calls;
    window.__pick = null;
    const listeners = {};
    window.__listeners = listeners;
    window.__emit = (event, payload) => (listeners[event] ?? []).forEach((h) => h(payload));
    window.__scan = { pending: [] };
    window.__scan.answer = (text) => window.__scan.pending.shift().resolve(text);
    window.__scan.fail = (text) => window.__scan.pending.shift().reject(text);
    window.stowlyHost = {
      async invoke(name, args) {
        calls.push({ name, args: args ?? null });
        // The reveal's moment: which of the design's font faces the page had in use by then.
        if (name === 'app_ready')
          calls.at(-1).fontsLoaded = [...document.fonts].filter((f) => f.status === 'loaded').length;
        if (name === 'scan_pc')
          return new Promise((resolve, reject) => window.__scan.pending.push({ resolve, reject }));
        // As the host does: every scan running now answers that it was stopped, later ones run.
        if (name === 'stop_scan') {
          if (window.__scan.stopFails) throw window.__scan.stopFails;
          window.__scan.pending.splice(0).forEach((p) => p.reject('the scan was stopped'));
          return null;
        }
        // The game folders a program runs from: the ones of window.__running the page asked about.
        if (name === 'running_games') return (window.__running ?? []).filter((f) => args.folders.includes(f));
        if (['list_dir', 'read_text', 'measure_dir'].includes(name)) {
          const r = await window.__fsCall(name, args);
          if ('error' in r) throw r.error;
          return r.ok;
        }
        return null;
      },
      listen(event, handler) {
        (listeners[event] ??= []).push(handler);
        return () => {
          listeners[event] = listeners[event].filter((h) => h !== handler);
        };
      },
      async pickFolder(title) {
        calls.push({ name: 'pickFolder', args: title });
        if (window.__pick && typeof window.__pick === 'object') throw window.__pick.reject;
        return window.__pick;
      },
      fetch: async () => {
        throw 'refused';
      },
    };
  });
}

/**
 * Builds `tree` in the page's origin-private file system as the folder `name`, and makes the
 * directory picker answer that folder (or throw `error` = {name, message}). Only the picker is
 * a stand-in: listing and reading go through the real handles.
 */
export async function pickerAnswers(page, name, tree, error) {
  await page.evaluate(
    async ([n, t, e]) => {
      const root = await navigator.storage.getDirectory();
      await root.removeEntry(n, { recursive: true }).catch(() => {});
      const build = async (dir, node) => {
        for (const [k, v] of Object.entries(node)) {
          if (typeof v === 'string') {
            const w = await (await dir.getFileHandle(k, { create: true })).createWritable();
            await w.write(v);
            await w.close();
          } else {
            await build(await dir.getDirectoryHandle(k, { create: true }), v);
          }
        }
      };
      const dir = await root.getDirectoryHandle(n, { create: true });
      await build(dir, t);
      window.__picks = window.__picks ?? 0;
      window.showDirectoryPicker = async (opts) => {
        window.__picks++;
        window.__pickOpts = opts;
        if (e) throw new DOMException(e.message, e.name);
        return dir;
      };
    },
    [name, tree, error ?? null],
  );
}
