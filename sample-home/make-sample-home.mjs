#!/usr/bin/env node
// Builds the sample Linux home: a made-up Steam Deck (user "deck", an internal drive and an SD
// card) with the games and leftovers of every Linux launcher the native scan reads, laid out
// and spelled as the launchers write them. The native scan is pointed at it with
// STOWLY_SCAN_ROOT=<folder>. Nothing here is a real game install; sizes are a few MB of real
// (incompressible) data, so that a scan counting allocated blocks sees them, while the drives'
// totals come from mounts.tsv.
//
//   node sample-home/make-sample-home.mjs <folder> [--card-missing]
//
// <folder> is replaced whole, but only when it is empty or a sample this script built (it holds
// the marker file below). --card-missing builds the same machine with its SD card taken out:
// the card's folder is absent and mounts.tsv does not list it, while Steam still names its
// library.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, renameSync, rmSync, symlinkSync, linkSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';

const MARKER = '.stowly-sample-home';
const args = process.argv.slice(2);
const cardMissing = args.includes('--card-missing');
const outArg = args.find((a) => !a.startsWith('--'));
if (!outArg || args.some((a) => a.startsWith('--') && a !== '--card-missing')) {
  console.error('usage: make-sample-home.mjs <folder> [--card-missing]');
  process.exit(2);
}
const out = resolve(outArg);
if (existsSync(out) && readdirSync(out).length > 0 && !existsSync(join(out, MARKER))) {
  console.error(`${out} is not empty and is not a sample home: choose an empty folder`);
  process.exit(1);
}

// Built beside its place, then swapped in, so a reader never sees half a sample.
const work = `${out}.building`;
rmSync(work, { recursive: true, force: true });
mkdirSync(work, { recursive: true });

const DAY = 86400;
const now = Math.floor(Date.now() / 1000);
const ago = (days) => String(now - days * DAY);

// Paths as they are on the machine; the files the launchers write name these.
const HOME = '/home/deck';
const STEAM = `${HOME}/.local/share/Steam`;
const CARD_UUID = '6a7f3c2e-91b4-4d0a-8e55-2f1c0b9d7e43';
const CARD = `/run/media/deck/${CARD_UUID}`;
const at = (machinePath) => join(work, machinePath);

function write(machinePath, content) {
  const file = at(machinePath);
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, content);
}

// Data that no file system compresses, from a fixed seed, so every build is the same.
let seed = 0x2545f491;
function noise(bytes) {
  const buf = Buffer.allocUnsafe(bytes);
  for (let i = 0; i < bytes; i += 4) {
    seed ^= seed << 13; seed ^= seed >>> 17; seed ^= seed << 5;
    buf.writeInt32LE(seed | 0, Math.min(i, bytes - 4));
  }
  return buf;
}
const KB = 1024;
const blob = (machinePath, kb) => write(machinePath, noise(kb * KB));

function link(machinePath, target) {
  const file = at(machinePath);
  mkdirSync(dirname(file), { recursive: true });
  symlinkSync(target, file);
}

// ---- Valve's text VDF and binary VDF -------------------------------------------------------

function vdf(value, depth = 0) {
  const pad = '\t'.repeat(depth);
  return Object.entries(value).map(([k, v]) => (typeof v === 'object'
    ? `${pad}"${k}"\n${pad}{\n${vdf(v, depth + 1)}${pad}}\n`
    : `${pad}"${k}"\t\t"${v}"\n`)).join('');
}

function binaryVdf(value) {
  const parts = [];
  const cstr = (s) => Buffer.concat([Buffer.from(s, 'utf8'), Buffer.from([0])]);
  const walk = (obj) => {
    for (const [k, v] of Object.entries(obj)) {
      if (typeof v === 'object') {
        parts.push(Buffer.from([0x00]), cstr(k));
        walk(v);
        parts.push(Buffer.from([0x08]));
      } else if (typeof v === 'number') {
        const n = Buffer.alloc(4);
        n.writeInt32LE(v);
        parts.push(Buffer.from([0x02]), cstr(k), n);
      } else {
        parts.push(Buffer.from([0x01]), cstr(k), cstr(v));
      }
    }
  };
  walk(value);
  parts.push(Buffer.from([0x08]));
  return Buffer.concat(parts);
}

function sqlite(machinePath, sql) {
  const file = at(machinePath);
  mkdirSync(dirname(file), { recursive: true });
  execFileSync('sqlite3', [file], { input: sql });
}

const json = (value) => `${JSON.stringify(value, null, 2)}\n`;
const q = (s) => `'${String(s).replaceAll("'", "''")}'`;

// ---- Steam: an internal library in its root, a library at the root of the SD card ---------

const ACCOUNT = 87654321;
const STEAM_ID64 = String(76561197960265728n + BigInt(ACCOUNT));

// kb: the game folder's size; declared: what the manifest says it installed, in KB.
const steamGames = [
  { id: '413150', name: 'Stardew Valley', dir: 'Stardew Valley', lib: STEAM, kb: 900, played: 2, files: ['StardewValley', 'Content/XACT/Wave Bank.xwb'] },
  { id: '1145360', name: 'Hades', dir: 'Hades', lib: STEAM, kb: 1400, played: 12, proton: 600, cache: 300, files: ['x64/Hades.exe', 'Content/Audio/Music.bank'] },
  // Games on the card: their Proton prefix and shader cache sit on the internal drive.
  { id: '1245620', name: 'ELDEN RING', dir: 'ELDEN RING', lib: CARD, kb: 2600, played: 40, proton: 1500, cache: 700, files: ['Game/eldenring.exe', 'Game/Data0.bdt'] },
  { id: '367520', name: 'Hollow Knight', dir: 'Hollow Knight', lib: CARD, kb: 800, played: 200, cache: 200, files: ['hollow_knight.x86_64', 'hollow_knight_Data/sharedassets0.assets'] },
  // A first download on the card that has not finished: its files are there, the manifest lacks
  // bit 4. While it runs Steam may write anywhere in that library, so nothing there is a leftover.
  { id: '730', name: 'Counter-Strike 2', dir: 'Counter-Strike Global Offensive', lib: CARD, kb: 700, flags: '1026', files: ['game/csgo/pak01_000.vpk'] },
];
const tools = [
  // Valve's Proton: a tool with its manifest, never a game.
  { id: '2805730', name: 'Proton 9.0', dir: 'Proton 9.0 (Beta)', kb: 500, files: ['proton', 'files/lib/wine/x86_64-windows/kernel32.dll'] },
];

function manifest(app) {
  return vdf({ AppState: {
    appid: app.id, Universe: '1', LauncherPath: `${STEAM}/ubuntu12_32/steam`, name: app.name,
    StateFlags: app.flags ?? '4', installdir: app.dir, LastUpdated: ago(30),
    LastPlayed: app.played ? ago(app.played) : '0', SizeOnDisk: String((app.declared ?? app.kb) * KB),
    StagingSize: '0', buildid: '14250870', LastOwner: STEAM_ID64, BytesToDownload: '0', BytesDownloaded: '0',
    AutoUpdateBehavior: '0', AllowOtherDownloadsWhileRunning: '0', ScheduledAutoUpdate: '0',
    InstalledDepots: { [String(Number(app.id) + 1)]: { manifest: '6617462883291474921', size: String(app.kb * KB) } },
    UserConfig: {}, MountedConfig: {},
  } });
}

function installApp(app) {
  const lib = app.lib ?? STEAM;
  write(`${lib}/steamapps/appmanifest_${app.id}.acf`, manifest(app));
  const each = Math.floor(app.kb / app.files.length);
  for (const f of app.files) blob(`${lib}/steamapps/common/${app.dir}/${f}`, each);
}
for (const app of steamGames) installApp(app);
for (const tool of tools) {
  installApp(tool);
  write(`${STEAM}/steamapps/common/${tool.dir}/toolmanifest.vdf`, vdf({ manifest: {
    version: '2', commandline: '/proton %verb%', require_tool_appid: '1628350', use_sessions: '1',
    compatmanager_layer_name: 'proton',
  } }));
}
// A third-party Proton build, installed by hand.
write(`${STEAM}/compatibilitytools.d/GE-Proton9-20/compatibilitytool.vdf`, vdf({ compatibilitytools: { compat_tools: {
  'GE-Proton9-20': { install_path: '.', display_name: 'GE-Proton9-20', from_oslist: 'windows', to_oslist: 'linux' },
} } }));
blob(`${STEAM}/compatibilitytools.d/GE-Proton9-20/files/lib/wine/x86_64-windows/kernel32.dll`, 300);

// The unfinished download keeps its staging folder (not a leftover).
blob(`${CARD}/steamapps/downloading/730/game/csgo/pak01_001.vpk`, 150);

// A Proton prefix as Proton writes it: saves under steamuser, the drive letter as a link inside.
function prefix(base, kb, saves) {
  blob(`${base}/pfx/drive_c/windows/system32/kernel32.dll`, Math.max(kb - 40, 8));
  write(`${base}/pfx/system.reg`, 'WINE REGISTRY Version 2\n');
  write(`${base}/version`, '9.0-200\n');
  link(`${base}/pfx/dosdevices/c:`, '../drive_c');
  for (const [file, kbSave] of saves) blob(`${base}/pfx/drive_c/users/steamuser/${file}`, kbSave);
}
const internal = `${STEAM}/steamapps`;
for (const app of steamGames) {
  if (app.proton) prefix(`${internal}/compatdata/${app.id}`, app.proton, [[`AppData/Roaming/${app.dir}/save0.sav`, 16]]);
  if (app.cache) blob(`${internal}/shadercache/${app.id}/fozpipelinesv6/steamapp_pipeline_cache.foz`, app.cache);
}

// Leftovers: the prefix of an uninstalled game still holding its saves, the shader cache of a
// removed non-Steam shortcut, an update download with no manifest.
prefix(`${internal}/compatdata/1091500`, 900, [
  ['Saved Games/CD Projekt Red/Cyberpunk 2077/ManualSave-0/sav.dat', 64],
  ['AppData/Local/CD Projekt Red/Cyberpunk 2077/UserSettings.json', 4],
]);
blob(`${internal}/shadercache/2738429330/fozpipelinesv6/steamapp_pipeline_cache.foz`, 500);
blob(`${internal}/downloading/1086940/Data/Gustav.pak`, 450);

const libraryfolders = vdf({ libraryfolders: {
  0: { path: STEAM, label: '', contentid: '2467261419635368266', totalsize: '0',
    update_clean_bytes_tally: '2294358563', time_last_update_verified: ago(3),
    apps: Object.fromEntries([...steamGames, ...tools].filter((a) => (a.lib ?? STEAM) === STEAM).map((a) => [a.id, String(a.kb * KB)])) },
  1: { path: CARD, label: '', contentid: '4120927536671822801', totalsize: '511604424704',
    update_clean_bytes_tally: '0', time_last_update_verified: ago(3),
    apps: Object.fromEntries(steamGames.filter((a) => a.lib === CARD).map((a) => [a.id, String(a.kb * KB)])) },
} });
write(`${STEAM}/steamapps/libraryfolders.vdf`, libraryfolders);
write(`${STEAM}/config/libraryfolders.vdf`, libraryfolders);
if (!cardMissing) {
  write(`${CARD}/libraryfolder.vdf`, vdf({ libraryfolder: { contentid: '4120927536671822801', label: '' } }));
}
// One install seen through Steam's own links in ~/.steam.
link(`${HOME}/.steam/steam`, '../.local/share/Steam');
link(`${HOME}/.steam/root`, '../.local/share/Steam');

write(`${STEAM}/config/loginusers.vdf`, vdf({ users: { [STEAM_ID64]: {
  AccountName: 'deck', PersonaName: 'Deck', RememberPassword: '1', WantsOfflineMode: '0',
  SkipOfflineModeWarning: '0', AllowAutoLogin: '1', MostRecent: '1', Timestamp: ago(1),
} } }));
write(`${STEAM}/userdata/${ACCOUNT}/config/localconfig.vdf`, vdf({ UserLocalConfigStore: { Software: { Valve: { Steam: {
  apps: Object.fromEntries(steamGames.filter((a) => a.played).map((a) => [a.id, { LastPlayed: ago(a.played), Playtime: '312' }])),
} } } } }));

// A non-Steam game added to Steam by hand, its folder in ~/Games; ids are unsigned 32 bits,
// written as a signed int.
const SHORTCUT_ID = 3123456789;
const shortcutDir = `${HOME}/Games/Cave Story`;
write(`${STEAM}/userdata/${ACCOUNT}/config/shortcuts.vdf`, binaryVdf({ shortcuts: { 0: {
  appid: SHORTCUT_ID - 2 ** 32, AppName: 'Cave Story', Exe: `"${shortcutDir}/CaveStory"`,
  StartDir: `${shortcutDir}/`, icon: '', ShortcutPath: '', LaunchOptions: '', IsHidden: 0,
  AllowDesktopConfig: 1, AllowOverlay: 1, OpenVR: 0, Devkit: 0, DevkitGameID: '', DevkitOverrideAppID: 0,
  LastPlayTime: Number(ago(5)), FlatpakAppID: '', tags: { 0: 'favorite' },
} } }));
blob(`${shortcutDir}/CaveStory`, 350);
blob(`${shortcutDir}/data/Stage/Cave.pxm`, 120);

// ---- Heroic (native config root): Epic, GOG and Amazon games, and prefixes -----------------

const HEROIC = `${HOME}/.config/heroic`;
const HEROIC_GAMES = `${HOME}/Games/Heroic`;
const heroicPrefix = (title, kb, save) => {
  const base = `${HEROIC_GAMES}/Prefixes/${title}`;
  blob(`${base}/drive_c/windows/system32/kernel32.dll`, kb);
  write(`${base}/system.reg`, 'WINE REGISTRY Version 2\n');
  if (save) blob(`${base}/drive_c/users/deck/${save}`, 24);
  return base;
};
const heroicGames = [
  { runner: 'legendary', app: 'Dodo', title: 'Alan Wake 2', dir: 'AlanWake2', kb: 1800, played: 9, files: ['AlanWake2.exe', 'data/rmdp-0.bin'] },
  { runner: 'gog', app: '1771589310', title: 'Disco Elysium', dir: 'Disco Elysium', kb: 1200, played: 60, files: ['Disco Elysium.exe', 'Disco Elysium_Data/data.unity3d'] },
  { runner: 'nile', app: 'amzn1.adg.product.6c1e3c1f-7b06-4a6e-9f52-3b3d5a1e6c2d', title: 'Tchia', dir: 'Tchia', kb: 1000, played: 100, files: ['Tchia.exe', 'Tchia/Content/Paks/pakchunk0.pak'] },
];
for (const g of heroicGames) {
  const each = Math.floor(g.kb / g.files.length);
  for (const f of g.files) blob(`${HEROIC_GAMES}/${g.dir}/${f}`, each);
  g.prefix = heroicPrefix(g.title, 200, null);
  write(`${HEROIC}/GamesConfig/${g.app}.json`, json({ [g.app]: {
    winePrefix: g.prefix, wineVersion: { bin: `${HEROIC}/tools/proton/GE-Proton9-20/proton`, name: 'Proton - GE-Proton9-20', type: 'proton' },
    autoInstallDxvk: true, autoInstallVkd3d: true, nvidiaPrime: false, enableEsync: true, enableFsync: true,
  } }));
}
const [epic, gog, amazon] = heroicGames;
write(`${HEROIC}/legendaryConfig/legendary/installed.json`, json({ [epic.app]: {
  app_name: epic.app, base_urls: [], can_run_offline: false, egl_guid: '', executable: 'AlanWake2.exe',
  install_path: `${HEROIC_GAMES}/${epic.dir}`, install_size: epic.kb * KB, install_tags: [], is_dlc: false,
  launch_parameters: '', manifest_path: null, needs_verification: false, platform: 'Windows', prereq_info: null,
  requires_ot: false, save_path: null, title: epic.title, uninstaller: null, version: '1.0.16.1',
} }));
write(`${HEROIC}/gog_store/installed.json`, json({ installed: [{
  platform: 'windows', executable: '', install_path: `${HEROIC_GAMES}/${gog.dir}`, install_size: '1.17 MiB',
  is_dlc: false, version: '1.0.11', appName: gog.app, installedDLCs: [], language: 'en-US',
  versionEtag: '"fc9cb4d2e5d5c2d0ae6c6b1f3e2f1d44"', buildId: '56893471254389219', pinnedVersion: false,
}] }));
write(`${HEROIC}/nile_config/nile/installed.json`, json([{
  id: amazon.app, version: '3d1f2e4a-7b5c-4e1d-9a6b-0c2d3e4f5a6b', path: `${HEROIC_GAMES}/${amazon.dir}`, size: amazon.kb * KB,
}]));
const iso = (days) => new Date((now - days * DAY) * 1000).toISOString();
write(`${HEROIC}/store/timestamp.json`, json(Object.fromEntries(heroicGames.map((g) => [g.app,
  { firstPlayed: iso(g.played + 30), lastPlayed: iso(g.played), totalPlayed: 740 }]))));
// Leftover: the prefix of a game Heroic no longer has, with its saves; the default prefix stays.
const removed = '1207664643';
write(`${HEROIC}/GamesConfig/${removed}.json`, json({ [removed]: {
  winePrefix: heroicPrefix('The Witcher 3 Wild Hunt', 500, 'Documents/The Witcher 3/gamesaves/QuickSave.sav'),
  wineVersion: { bin: `${HEROIC}/tools/proton/GE-Proton9-20/proton`, name: 'Proton - GE-Proton9-20', type: 'proton' },
} }));
heroicPrefix('default', 100, null);

// ---- Lutris: one installed game, one row of a game uninstalled ------------------------------

const lutrisGame = `${HOME}/Games/diablo-ii`;
blob(`${lutrisGame}/drive_c/Program Files (x86)/Diablo II/Game.exe`, 400);
blob(`${lutrisGame}/drive_c/Program Files (x86)/Diablo II/d2data.mpq`, 600);
write(`${HOME}/.config/lutris/games/diablo-ii-1700000000.yml`,
  `game:\n  exe: ${lutrisGame}/drive_c/Program Files (x86)/Diablo II/Game.exe\n  prefix: ${lutrisGame}\n  arch: win64\nwine:\n  version: lutris-GE-Proton8-26-x86_64\n`);
sqlite(`${HOME}/.local/share/lutris/pga.db`, `
CREATE TABLE games (id INTEGER PRIMARY KEY, name TEXT, sortname TEXT, slug TEXT, installer_slug TEXT,
  parent_slug TEXT, platform TEXT, runner TEXT, executable TEXT, directory TEXT, updated DATETIME,
  lastplayed INTEGER, installed INTEGER, installed_at INTEGER, year INTEGER, configpath TEXT,
  has_custom_banner INTEGER, has_custom_icon INTEGER, has_custom_coverart_big INTEGER, playtime REAL,
  service TEXT, service_id TEXT, discord_id TEXT);
INSERT INTO games (id, name, slug, installer_slug, platform, runner, directory, lastplayed, installed, installed_at, year, configpath, playtime)
  VALUES (1, 'Diablo II', 'diablo-ii', 'diablo-ii-lod', 'Windows', 'wine', ${q(lutrisGame)}, ${ago(20)}, 1, ${ago(300)}, 2000, 'diablo-ii-1700000000', 41.5);
INSERT INTO games (id, name, slug, installer_slug, platform, runner, directory, lastplayed, installed, installed_at, year, configpath, playtime)
  VALUES (2, 'StarCraft', 'starcraft', 'starcraft-remastered', 'Windows', '', ${q(`${HOME}/Games/starcraft`)}, ${ago(400)}, 0, ${ago(500)}, 1998, '', 12.25);
`);

// ---- itch: one install in its default location, an abandoned download ---------------------

const ITCH_APPS = `${HOME}/.config/itch/apps`;
blob(`${ITCH_APPS}/Baba Is You/Baba Is You.x86_64`, 300);
blob(`${ITCH_APPS}/Baba Is You/Data/Worlds/baba/1level.l`, 100);
write(`${ITCH_APPS}/Baba Is You/.itch/receipt.json.gz`, Buffer.from('1f8b0800000000000003ab56ca4c51b232d451aa05000a5a5a6a0c000000', 'hex'));
write(`${ITCH_APPS}/downloads/night-in-the-woods-3/operate-context.json`, json({ stageFolder: 'stage' }));
blob(`${ITCH_APPS}/downloads/night-in-the-woods-3/archive.zip`, 450);
sqlite(`${HOME}/.config/itch/db/butler.db`, `
CREATE TABLE install_locations (id TEXT PRIMARY KEY, path TEXT);
CREATE TABLE games (id INTEGER PRIMARY KEY, title TEXT);
CREATE TABLE caves (id TEXT PRIMARY KEY, game_id INTEGER, upload_id INTEGER, build_id INTEGER,
  installed_at DATETIME, last_touched_at DATETIME, seconds_run INTEGER, verdict TEXT, installed_size INTEGER,
  install_location_id TEXT, install_folder_name TEXT, custom_install_folder TEXT);
CREATE TABLE downloads (id TEXT PRIMARY KEY, reason TEXT, finished INTEGER, err TEXT);
INSERT INTO install_locations VALUES ('5d3b1e0a-default', ${q(ITCH_APPS)});
INSERT INTO games VALUES (178447, 'Baba Is You');
INSERT INTO caves (id, game_id, installed_size, install_location_id, install_folder_name, custom_install_folder)
  VALUES ('0f6e9c2a-cave', 178447, ${400 * KB}, '5d3b1e0a-default', 'Baba Is You', '');
INSERT INTO downloads VALUES ('c1a2-dl', 'install', 1, '');
`);

// ---- GOG: a game from its offline Linux installer -----------------------------------------

const GOG_GAME = `${HOME}/GOG Games/Celeste`;
write(`${GOG_GAME}/gameinfo`, 'Celeste\n1.4.0.0\n\nen-US\n1708513394\n');
write(`${GOG_GAME}/start.sh`, '#!/bin/bash\ncd "$(dirname "$0")/game" && exec ./Celeste\n');
blob(`${GOG_GAME}/game/Celeste`, 500);
blob(`${GOG_GAME}/game/Content/Graphics/Atlases/Gameplay0.data`, 300);
blob(`${GOG_GAME}/support/icon.png`, 16);

// ---- Flatpak (user installation): a game, an app that is not one, a runtime they share ------

const FLATPAK = `${HOME}/.local/share/flatpak`;
const flatpaks = [
  { id: 'net.supertuxkart.SuperTuxKart', name: 'SuperTuxKart', categories: 'Game;ArcadeGame;', commit: 'a3c5d1e2f4b6', kb: 900,
    files: ['bin/supertuxkart', 'share/supertuxkart/data/tracks.bin'] },
  { id: 'org.videolan.VLC', name: 'VLC media player', categories: 'AudioVideo;Player;Recorder;', commit: '7e9f0a1b2c3d', kb: 400,
    files: ['bin/vlc'] },
];
for (const app of flatpaks) {
  const deploy = `${FLATPAK}/app/${app.id}/x86_64/stable/${app.commit}`;
  write(`${deploy}/metadata`, `[Application]\nname=${app.id}\nruntime=org.freedesktop.Platform/x86_64/23.08\ncommand=${app.files[0].split('/').pop()}\n`);
  const each = Math.floor(app.kb / app.files.length);
  for (const f of app.files) blob(`${deploy}/files/${f}`, each);
  const entry = `share/applications/${app.id}.desktop`;
  write(`${deploy}/export/${entry}`, `[Desktop Entry]\nName=${app.name}\nExec=/usr/bin/flatpak run --branch=stable --arch=x86_64 ${app.id}\nType=Application\nIcon=${app.id}\nCategories=${app.categories}\nX-Flatpak=${app.id}\n`);
  link(`${FLATPAK}/app/${app.id}/x86_64/stable/active`, app.commit);
  link(`${FLATPAK}/app/${app.id}/current`, 'x86_64/stable');
  link(`${FLATPAK}/exports/${entry}`, `../../../app/${app.id}/current/active/export/${entry}`);
  blob(`${HOME}/.var/app/${app.id}/config/${app.id}/settings.cfg`, 4);
}
// Deployed files are hard links into the local repository's objects: one copy on disk.
const stk = flatpaks[0];
const object = at(`${FLATPAK}/repo/objects/5f/2b9c0e7d4a1f3b6c8e0d2a4f6b8c1e3d5f7a9b0c2d4e6f8a1b3c5d7e9f0a2b4.file`);
mkdirSync(dirname(object), { recursive: true });
linkSync(at(`${FLATPAK}/app/${stk.id}/x86_64/stable/${stk.commit}/files/${stk.files[1]}`), object);
write(`${FLATPAK}/repo/config`, '[core]\nrepo_version=1\nmode=bare-user-only\n');
blob(`${FLATPAK}/runtime/org.freedesktop.Platform/x86_64/23.08/4b6d8f0a1c3e/files/lib/x86_64-linux-gnu/libc.so.6`, 700);
link(`${FLATPAK}/runtime/org.freedesktop.Platform/x86_64/23.08/active`, '4b6d8f0a1c3e');
// Leftover: the data of a Flatpak game uninstalled since.
blob(`${HOME}/.var/app/org.openttd.OpenTTD/data/openttd/save/autosave/autosave0.sav`, 180);
write(`${HOME}/.var/app/org.openttd.OpenTTD/config/openttd/openttd.cfg`, '[misc]\nlanguage = english_UK.lng\n');

// ---- The user's own folders, the card, and the mount list ----------------------------------

mkdirSync(at(`${HOME}/Downloads`), { recursive: true });
mkdirSync(at(`${HOME}/Desktop`), { recursive: true });
// A card taken out takes its library with it; the prefixes and caches of its games stay on the
// internal drive, and the folder mount points are made in stays, empty.
if (cardMissing) rmSync(at(CARD), { recursive: true, force: true });
mkdirSync(at('/run/media/deck'), { recursive: true });

// Mount point as seen from this machine (under the sample), label, filesystem UUID, removable or
// fixed, total and free bytes: a 256 GB Deck whose internal drive is nearly full, a 512 GB card.
const mounts = [
  ['/', 'rootfs', '1e3c5a7b-2d4f-4a6c-8e0b-1a3c5e7f9b2d', 'fixed', 5368709120, 1073741824],
  ['/home', 'home', '9b7d5f3e-1c2a-4e6b-8d0f-2a4c6e8a0b1c', 'fixed', 242665652224, 9663676416],
  ...(cardMissing ? [] : [[CARD, '', CARD_UUID, 'removable', 511604424704, 131499212800]]),
];
writeFileSync(join(work, 'mounts.tsv'), mounts.map(([point, ...rest]) => [join(out, point).replace(/\/$/, ''), ...rest].join('\t')).join('\n') + '\n');
writeFileSync(join(work, MARKER), `sample Linux home${cardMissing ? ', card taken out' : ''}\n`);

rmSync(out, { recursive: true, force: true });
renameSync(work, out);
