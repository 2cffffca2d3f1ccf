#!/usr/bin/env node
// The browser build played in headless chromium, the way a phone player does:
//
//   node tests/web/browser_test.js [--build build/web] [--out DIR] [--drive SECONDS]
//
// 1. opens the served page (1280x720, touch screen): the title's first frame;
// 2. touches the ad card's close control, PLAY, the garage's Select and the
//    level map's PLAY into the mission, skips its story and presses Drive;
// 3. drives with two fingers at once, one on the gas pedal and one on the
//    left arrow, and checks the picture moved;
// 4. saves screenshots (title, garage, mission) for tests/window/png_check.py;
// 5. reloads the page: the progress of step 2 is still there;
// 6. a phone held upright is asked to turn.
// Prints one line per step, the figures measured (time to the title's first
// frame, the mission's frame times) and exits non-zero when a step failed.
// Uses the installed chromium (CONVOY_CHROMIUM overrides it); downloads nothing.
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawnSync } = require("child_process");
const harness = require("./harness");

const { root, sleep, option } = harness;
const build = path.resolve(option("--build", path.join(root, "build", "web")));
const out = path.resolve(option("--out", fs.mkdtempSync(path.join(os.tmpdir(), "convoy-browser-"))));
const driveSeconds = Number(option("--drive", "4"));
fs.mkdirSync(out, { recursive: true });

const { CARD_CLOSE, TITLE_PLAY, GARAGE_SELECT, LEVELS_PLAY, MISSION_DRIVE, CUTSCENE_SKIP, GAS, LEFT, TITLE_SETTINGS,
  SETTINGS_MUSIC_LESS, SETTINGS_DONE } = harness.places;

class Game extends harness.Game {
  async screenshot(name) {
    const file = path.join(out, name);
    await this.page.screenshot({ path: file });
    return file;
  }
}

function median(v) {
  const s = [...v].sort((a, b) => a - b);
  return s.length ? s[Math.floor((s.length - 1) / 2)] : 0;
}
function percentile(v, p) {
  const s = [...v].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.max(0, Math.ceil(p * s.length) - 1))] : 0;
}

async function main() {
  const { server, url } = await harness.serve(build);
  const { browser, profile } = await harness.launch();
  const steps = [];
  let failed = 0;
  const step = async (name, fn) => {
    try {
      await fn();
      console.log("ok   " + name);
    } catch (e) {
      failed++;
      console.log("FAIL " + name + ": " + (e && e.message ? e.message : e));
    }
    steps.push(name);
  };
  const figures = [];
  let game;
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1, hasTouch: true, isLandscape: true });
    const cdp = await page.target().createCDPSession();
    game = new Game(page, cdp);
    const started = Date.now();
    // The title's interstitial comes up at once, as in the window smoke test
    // (a real network holds it back for the first minute).
    await page.goto(url + "?ad-setting=interstitialStartDelay=0", { waitUntil: "load", timeout: 120000 });

    await step("the title's first frame, the canvas filling the page", async () => {
      await page.waitForFunction(() => window.Module && Module.convoyFirstFrameMs !== undefined,
        { timeout: 120000, polling: 100 });
      figures.push("time to the title's first frame: " + Math.round(await game.value(() => Module.convoyFirstFrameMs)) +
        " ms after the page started loading (" + (Date.now() - started) + " ms measured from the test)");
      await game.wait("Scene MainMenu", 20);
      const size = await game.value(() => [Module.canvas.width, Module.canvas.height]);
      if (size[0] !== 1280 || size[1] !== 720) throw new Error("the canvas draws " + size.join("x") + ", not 1280x720");
    });

    await step("the menus by touch into the mission, through the settings", async () => {
      await game.wait("Ads: banner shown", 30);
      await game.wait("Ads: interstitial shown", 30);
      await sleep(500);
      await game.screenshot("title.png");
      await game.touch([CARD_CLOSE]);
      await game.wait("Ads: interstitial closed", 10);
      // The settings by touch: a step of the music's volume is heard at once.
      await game.tap(TITLE_SETTINGS);
      await sleep(500);
      await game.tap(SETTINGS_MUSIC_LESS);
      await game.wait("Audio: music volume 0.90", 10);
      await game.tap(SETTINGS_DONE);
      await sleep(500);
      await game.tap(TITLE_PLAY);
      await game.wait("Scene TruckSelection", 20);
      await sleep(1500);
      await game.screenshot("garage.png");
      await game.tap(GARAGE_SELECT);
      await game.wait("truck selected is0", 10);
      await game.wait("Scene LevelSelection", 20);
      await sleep(1500);
      await game.tap(LEVELS_PLAY);
      if (!game.text().includes("which level is going to played0")) {
        await sleep(1500); // an ad card that came up as the first touch landed
        await game.tap(LEVELS_PLAY);
      }
      await game.wait("which level is going to played0", 10);
      await game.wait("Scene GamePlay", 30);
    });

    await step("two fingers at once: gas and steering", async () => {
      for (let i = 0; i < 8; i++) { // the level's story, skipped once its Skip button is up
        await sleep(1000);
        await game.tap(CUTSCENE_SKIP);
      }
      await sleep(5000); // the hand-off and the fade from black
      await game.tap(MISSION_DRIVE);
      await sleep(1000);
      const before = await game.screenshot("mission-start.png");
      const framesBefore = await game.value(() => Module.convoyFrameTimes.length);
      const points = [GAS, LEFT].map(([x, y], id) => ({ x, y, id, radiusX: 8, radiusY: 8, force: 1 }));
      await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: points });
      const end = Date.now() + driveSeconds * 1000;
      while (Date.now() < end) {
        await sleep(250);
        await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: points });
      }
      const after = await game.screenshot("mission.png");
      await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
      const times = await game.value((n) => Module.convoyFrameTimes.slice(n), framesBefore);
      figures.push("mission frame times in chromium's software WebGL at 1280x720: median " + median(times).toFixed(1) +
        " ms, 99th percentile " + percentile(times, 0.99).toFixed(1) + " ms over " + times.length + " frames");
      const moved = spawnSync("python3", [path.join(__dirname, "picture_moved.py"), before, after], { encoding: "utf8" });
      if (moved.status !== 0) throw new Error("the picture did not change while driving: " + moved.stdout + moved.stderr);
    });

    await step("screenshots show pictures (png_check.py)", async () => {
      const check = spawnSync("python3", [path.join(root, "tests", "window", "png_check.py"),
        path.join(out, "title.png"), path.join(out, "garage.png"), path.join(out, "mission.png")], { encoding: "utf8" });
      process.stdout.write(check.stdout.replace(/^/gm, "       "));
      if (check.status !== 0) throw new Error("png_check.py refused a screenshot");
    });

    await step("the progress is kept over a reload", async () => {
      // The choices are committed about half a second after they are made,
      // then copied to IndexedDB.
      await page.waitForFunction(() => Module.convoySaves > 0, { timeout: 20000, polling: 100 });
      await page.reload({ waitUntil: "load" });
      game.log.length = 0;
      game.seen = 0;
      await page.waitForFunction(() => window.Module && Module.convoyFirstFrameMs !== undefined,
        { timeout: 120000, polling: 100 });
      await game.wait("Scene MainMenu", 30);
      await harness.expectSaves(game, build, out, "reloaded", ["expect pref SelectedTruck 0", "expect pref LevelSelected 0"]);
    });

    await step("a phone held upright is asked to turn it", async () => {
      const phone = await browser.newPage();
      await phone.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      await phone.goto(url, { waitUntil: "load", timeout: 120000 });
      const shown = await phone.evaluate(() => getComputedStyle(document.getElementById("rotate")).display);
      if (shown === "none") throw new Error("no turn-your-phone hint in portrait");
      await phone.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
        isLandscape: true });
      const across = await phone.evaluate(() => getComputedStyle(document.getElementById("rotate")).display);
      if (across !== "none") throw new Error("the hint stays up in landscape");
      await phone.waitForFunction(() => window.Module && Module.convoyFirstFrameMs !== undefined,
        { timeout: 120000, polling: 100 });
      const size = await phone.evaluate(() => [Module.canvas.width, Module.canvas.height]);
      if (size[0] !== 844 * 3 || size[1] !== 390 * 3)
        throw new Error("the canvas draws " + size.join("x") + ", not the screen's pixels (2532x1170)");
      await phone.close();
    });
  } finally {
    if (game) fs.writeFileSync(path.join(out, "console.log"), game.log.join("\n") + "\n");
    await browser.close().catch(() => {});
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  for (const f of figures) console.log("figure: " + f);
  console.log("screenshots and the page's console in " + out);
  return failed ? 1 : 0;
}

main().then((code) => process.exit(code), (e) => {
  console.error("browser test: " + (e && e.stack ? e.stack : e));
  process.exit(1);
});
