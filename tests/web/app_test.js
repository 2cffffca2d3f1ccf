#!/usr/bin/env node
// The browser build's saves and its life as an installed app, in headless
// chromium (the set-up of browser_test.js):
//
//   node tests/web/app_test.js [--build build/web] [--out DIR]
//
// 1. the first win asks the browser for persistent storage, and nothing
//    before it does;
// 2. one tab at a time saves: a second tab is told, its purchase never
//    reaches IndexedDB, and it takes over (reading the first tab's saves
//    back) once the first tab closes; a third tab finds the first's progress;
// 3. a copy to IndexedDB that fails shows the lasting notice, is tried again
//    on a timer and after the next commit, and the notice goes; without Web
//    Locks the tabs agree over a BroadcastChannel; saves that cannot be read
//    at start are said to be lost for the session, and never written over;
// 4. the page can be installed (manifest, icons, the title's Install button);
//    played once, it plays again with the server gone: the title, a mission
//    and the saved progress;
// 5. a new build served replaces the kept files.
// The game's actions that need money or a win (a purchase, a won mission)
// are played by a scenario script in the page (--script, the window's script
// mode, on the page's real saves); the rest by touch.
// Prints one line per step; exits non-zero when a step failed.
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawnSync } = require("child_process");
const harness = require("./harness");

const { root, sleep, places, option } = harness;
const build = path.resolve(option("--build", path.join(root, "build", "web")));
const out = path.resolve(option("--out", fs.mkdtempSync(path.join(os.tmpdir(), "convoy-app-"))));
fs.mkdirSync(out, { recursive: true });

const SERVED = ["convoy.html", "convoy.js", "convoy.wasm", "convoy.data", "convoy.webmanifest", "convoy-sw.js", "icons"];
const SECOND_TAB = "Notice: Convoy is open in another tab; progress made here will not be saved";
const CANNOT_SAVE = "Notice: Progress cannot be saved: the disk is full; it will be saved when space is free";
const SAVING_AGAIN = "Progress is being saved again to /saves/prefs.sqlite3";

// A page of `context` at the game's address, 1280x720 with touch; with
// `script`, the game plays that scenario script (written into the page's
// files before the game starts) instead of waiting for the player; `before`
// runs in the page ahead of its own scripts.
async function open(context, url, name, script, before) {
  const page = await context.newPage();
  await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1, hasTouch: true, isLandscape: true });
  if (before) await page.evaluateOnNewDocument(before);
  if (script) {
    await page.evaluateOnNewDocument((text) => {
      let module;
      Object.defineProperty(window, "Module", {
        configurable: true,
        get() { return module; },
        set(m) {
          module = m;
          m.arguments = ["--script", "/play.scn"];
          m.preRun = [() => FS.writeFile("/play.scn", text)];
        },
      });
    }, script.join("\n") + "\n");
  }
  const game = new harness.Game(page, await page.target().createCDPSession());
  game.name = name;
  await page.goto(url, { waitUntil: "load", timeout: 120000 });
  if (script) {
    await game.wait("^runner: (passed|failed)|^expected: |^error: ", 180);
    if (!game.log.some((l) => /^runner: passed/.test(l))) throw new Error(name + ": the script failed:\n  " + game.log.slice(-12).join("\n  "));
  }
  else await page.waitForFunction(() => window.Module && Module.convoyFirstFrameMs !== undefined,
    { timeout: 120000, polling: 100 });
  return game;
}

// Waits until the page has copied its saves and no copy follows for a while.
async function copiesDone(game) {
  let last = -1;
  for (let quiet = 0; quiet < 8;) {
    const n = await game.value(() => Module.convoySaves);
    quiet = n === last && n > 0 ? quiet + 1 : 0;
    last = n;
    await sleep(250);
  }
}

function logIndex(game, text) { return game.log.findIndex((l) => l.includes(text)); }

// From the title (shown) into the mission, by touch, in the front tab.
async function intoMission(game) {
  await game.page.bringToFront();
  if (!game.text().includes("Ads: banner shown")) await game.wait("Ads: banner shown", 30);
  await sleep(1500);
  await sleep(1500);
  await game.tap(places.TITLE_PLAY);
  await game.wait("Scene TruckSelection", 20);
  await sleep(1500);
  await game.tap(places.GARAGE_SELECT);
  await game.wait("truck selected is0", 10);
  await game.wait("Scene LevelSelection", 20);
  await sleep(1500);
  await game.tap(places.LEVELS_PLAY);
  if (!game.text().includes("which level is going to played0")) {
    await sleep(1500); // an ad card that came up as the first touch landed
    await game.tap(places.LEVELS_PLAY);
  }
  await game.wait("Scene GamePlay", 30);
}

async function main() {
  const served = fs.mkdtempSync(path.join(os.tmpdir(), "convoy-served-"));
  for (const f of SERVED) fs.cpSync(path.join(build, f), path.join(served, f), { recursive: true });
  let { server, url } = await harness.serve(served);
  const { browser, profile } = await harness.launch();
  let failed = 0;
  const games = [];
  const step = async (name, fn) => {
    try {
      await fn();
      console.log("ok   " + name);
    } catch (e) {
      failed++;
      console.log("FAIL " + name + ": " + (e && e.message ? e.message : e));
    }
  };
  const track = (g) => { games.push(g); return g; };
  try {
    await step("the first win asks the browser for persistent storage", async () => {
      const context = await browser.createBrowserContext();
      const game = track(await open(context, url, "win", [
        "start GamePlay", "wait 1", "expect pref Cash absent", "call PlayUI.LevelComplete", "expect pref Cash 1"]));
      const asked = game.log.filter((l) => l.includes("Saves: asking the browser for persistent storage")).length;
      if (asked !== 1) throw new Error("persistent storage was asked for " + asked + " times, not once");
      if (logIndex(game, "Saves: asking") < logIndex(game, "call PlayUI.LevelComplete"))
        throw new Error("persistent storage was asked for before the win");
      await game.wait("Saves: persistent storage (granted|not granted)", 20);
      await context.close();
    });

    const context = await browser.createBrowserContext();
    let first, second, third;
    await step("a second tab is told it does not save, and its purchase never reaches IndexedDB", async () => {
      first = track(await open(context, url, "first"));
      await first.wait("Scene MainMenu", 30);
      if (await first.value(() => Module.convoySavesState()) !== 1) throw new Error("the first tab does not hold the saves");
      if (first.text().includes("Notice: Convoy is open")) throw new Error("the first tab was told another one is open");
      second = track(await open(context, url, "second"));
      await second.wait(SECOND_TAB, 20);
      if (await second.value(() => Module.convoySavesState()) !== 0) throw new Error("the second tab holds the saves too");
      // A third tab buys a truck with cash it was given.
      third = track(await open(context, url, "buyer", [
        "prefs set Cash 10", "start TruckSelection", "wait 1", "set truckSelection.selectedTruck 1",
        "call truckSelection.BuyButtonClicked", "expect pref Truck2 1", "expect pref Cash 8"]));
      await sleep(1500);
      const copies = await third.value(() => Module.convoySaves);
      if (copies !== 0) throw new Error("the buying tab copied its saves " + copies + " times");
      await third.page.close();
    });

    await step("the second tab takes over, with the first tab's saves, once the first closes", async () => {
      // Progress made in the first tab after the second one loaded its saves.
      await intoMission(first);
      await copiesDone(first);
      await first.page.close();
      try {
        await second.page.bringToFront();
        await second.wait("Saves: the other tab has closed", 20);
        await second.wait(SAVING_AGAIN, 10);
        if (await second.value(() => Module.convoySavesState()) !== 1) throw new Error("the second tab does not hold the saves");
        await harness.expectSaves(second, build, out, "taken-over",
          ["expect pref SelectedTruck 0", "expect pref LevelSelected 0", "expect pref Truck2 absent", "expect pref Cash absent"]);
      } finally {
        await second.page.close(); // the steps after this one start with no tab open
      }
    });

    let fourth;
    await step("a tab opened after both closed finds the first tab's progress", async () => {
      fourth = track(await open(context, url, "fourth"));
      await fourth.wait("Scene MainMenu", 30);
      if (fourth.text().includes("Notice: Convoy is open")) throw new Error("the tab was told another one is open");
      await harness.expectSaves(fourth, build, out, "after-both",
        ["expect pref SelectedTruck 0", "expect pref LevelSelected 0", "expect pref Truck2 absent", "expect pref Cash absent"]);
    });

    await step("a failed copy shows the notice, is tried again (timer, next commit), and the notice goes", async () => {
      const copies = await fourth.value(() => Module.convoySaves);
      await fourth.value(() => { Module.convoyFailCopies = 1; Module.convoyPersist(); });
      await fourth.wait(CANNOT_SAVE, 10);
      await fourth.page.screenshot({ path: path.join(out, "cannot-save.png") });
      // No commit follows: the timer tries again.
      await fourth.wait(SAVING_AGAIN, 15);
      if (await fourth.value(() => Module.convoySaves) !== copies + 1) throw new Error("the retried copy was not counted");
      // Failing again, then a commit: it copies at once.
      await fourth.value(() => { Module.convoyFailCopies = 1; Module.convoyPersist(); });
      await fourth.wait(CANNOT_SAVE, 10);
      await fourth.value(() => Module.convoyPersist());
      await fourth.wait(SAVING_AGAIN, 2);
      await fourth.page.close();
      await context.close();
    });

    await step("without Web Locks the tabs agree over a BroadcastChannel", async () => {
      const noLocks = () => Object.defineProperty(Navigator.prototype, "locks", { get: () => undefined });
      const context = await browser.createBrowserContext();
      const a = track(await open(context, url, "channel-first", null, noLocks));
      await a.wait("Saves: one tab at a time saves \\(BroadcastChannel\\)", 5);
      await a.wait("Scene MainMenu", 30);
      const b = track(await open(context, url, "channel-second", null, noLocks));
      await b.wait(SECOND_TAB, 20);
      if (await a.value(() => Module.convoySavesState()) !== 1 || await b.value(() => Module.convoySavesState()) !== 0)
        throw new Error("not one tab saving: " + a.text().includes(SECOND_TAB));
      await a.page.close();
      await b.page.bringToFront();
      await b.wait("Saves: the other tab has closed", 20);
      await b.wait(SAVING_AGAIN, 10);
      await context.close();
    });

    await step("saves that cannot be read at start: the player is told, and they are not written over", async () => {
      const context = await browser.createBrowserContext();
      const saver = track(await open(context, url, "unread-before", ["prefs set Cash 7"]));
      await copiesDone(saver);
      await saver.page.close();
      // The browser's storage fails once: when the next page reads the saves.
      const failOnce = () => {
        const real = IDBFactory.prototype.open;
        let failed = false;
        IDBFactory.prototype.open = function (...a) {
          if (failed) return real.apply(this, a);
          failed = true;
          throw new Error("storage switched off");
        };
      };
      const game = track(await open(context, url, "unreadable", ["prefs set Cash 3", "wait 1", "expect pref Cash 3"], failOnce));
      if (!game.text().includes("Notice: Progress will not be saved this session: The browser's storage could not be read"))
        throw new Error("the player was not told");
      await sleep(1000);
      await game.page.close();
      const after = track(await open(context, url, "unread-after"));
      await harness.expectSaves(after, build, out, "unread-after", ["expect pref Cash 7"]);
      await context.close();
    });

    const phone = browser.defaultBrowserContext(); // chromium installs nothing from an incognito one
    let app;
    await step("the page is an app to install: manifest, icons, the title's Install button", async () => {
      app = track(await open(phone, url, "app"));
      const cdp = app.cdp;
      const errors = (await cdp.send("Page.getInstallabilityErrors")).installabilityErrors || [];
      if (errors.length) throw new Error("chromium will not install it: " + JSON.stringify(errors));
      const manifest = JSON.parse(fs.readFileSync(path.join(served, "convoy.webmanifest"), "utf8"));
      for (const icon of manifest.icons.filter((i) => i.type === "image/png")) {
        const png = fs.readFileSync(path.join(served, icon.src));
        const size = png.readUInt32BE(16) + "x" + png.readUInt32BE(20);
        if (size !== icon.sizes) throw new Error(icon.src + " is " + size + ", the manifest says " + icon.sizes);
      }
      if (manifest.display !== "fullscreen" || manifest.orientation !== "landscape")
        throw new Error("the app does not start full screen across");
      await app.wait("Scene MainMenu", 30);
      await app.page.waitForFunction(() => getComputedStyle(document.getElementById("install")).display !== "none",
        { timeout: 20000, polling: 200 });
      await app.wait("Offline: the game's files are kept for offline play", 60);
    });

    await step("played once, the game plays with the server gone: the title, a mission, the saves", async () => {
      await intoMission(app);
      await app.page.waitForFunction(() => getComputedStyle(document.getElementById("install")).display === "none",
        { timeout: 5000, polling: 200 });
      await copiesDone(app);
      server.kill();
      await new Promise((r) => server.once("exit", r));
      app.log.length = 0;
      app.seen = 0;
      await app.page.reload({ waitUntil: "load", timeout: 120000 });
      await app.page.waitForFunction(() => window.Module && Module.convoyFirstFrameMs !== undefined,
        { timeout: 120000, polling: 100 });
      await app.wait("Scene MainMenu", 30);
      await harness.expectSaves(app, build, out, "offline", ["expect pref SelectedTruck 0", "expect pref LevelSelected 0"]);
      await intoMission(app);
      for (let i = 0; i < 8; i++) { // the level's story, skipped once its Skip button is up
        await sleep(1000);
        await app.tap(places.CUTSCENE_SKIP);
      }
      await sleep(5000);
      await app.tap(places.MISSION_DRIVE);
      await sleep(1000);
      const before = path.join(out, "offline-start.png");
      await app.page.screenshot({ path: before });
      await app.touch([places.GAS], 3000);
      const after = path.join(out, "offline-mission.png");
      await app.page.screenshot({ path: after });
      const moved = spawnSync("python3", [path.join(__dirname, "picture_moved.py"), before, after], { encoding: "utf8" });
      if (moved.status !== 0) throw new Error("the mission did not move offline: " + moved.stdout + moved.stderr);
    });

    await step("a new build served replaces the kept files", async () => {
      const port = new URL(url).port;
      const mark = "<!-- build " + Date.now() + " -->";
      const html = path.join(served, "convoy.html");
      fs.writeFileSync(html, fs.readFileSync(html, "utf8").replace("</body>", mark + "\n</body>"));
      const worker = path.join(served, "convoy-sw.js");
      fs.writeFileSync(worker, fs.readFileSync(worker, "utf8").replace(/const VERSION = "([0-9a-f]+)"/, 'const VERSION = "$1next"'));
      ({ server, url } = await harness.serve(served, port));
      const before = await app.value(() => caches.keys());
      await app.page.reload({ waitUntil: "load", timeout: 120000 });
      await app.page.waitForFunction((old) => caches.keys().then((k) => k.length === 1 && !old.includes(k[0])),
        { timeout: 60000, polling: 500 }, before);
      await app.page.reload({ waitUntil: "load", timeout: 120000 });
      const shown = await app.value(() => document.documentElement.outerHTML);
      if (!shown.includes(mark)) throw new Error("the page still comes from the older build");
    });
  } finally {
    for (const g of games) fs.writeFileSync(path.join(out, g.name + ".console.log"), g.log.join("\n") + "\n");
    await browser.close().catch(() => {});
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(served, { recursive: true, force: true });
  }
  console.log("screenshots and the pages' consoles in " + out);
  return failed ? 1 : 0;
}

main().then((code) => process.exit(code), (e) => {
  console.error("app test: " + (e && e.stack ? e.stack : e));
  process.exit(1);
});
