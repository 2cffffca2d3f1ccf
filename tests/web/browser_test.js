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
const { spawn, spawnSync } = require("child_process");
const puppeteer = require("puppeteer-core");

const root = path.resolve(__dirname, "..", "..");
const args = process.argv.slice(2);
function option(name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
}
const build = path.resolve(option("--build", path.join(root, "build", "web")));
const out = path.resolve(option("--out", fs.mkdtempSync(path.join(os.tmpdir(), "convoy-browser-"))));
const driveSeconds = Number(option("--drive", "4"));
fs.mkdirSync(out, { recursive: true });

// Where things are in a 1280x720 page (the same places as in the window).
const CARD_CLOSE = [998, 152];
const TITLE_PLAY = [640, 434];
const GARAGE_SELECT = [1120, 640];
const LEVELS_PLAY = [640, 640];
const MISSION_DRIVE = [640, 520];
const CUTSCENE_SKIP = [1170, 60];
const GAS = [1175, 580];       // the gas pedal, bottom right
const LEFT = [115, 605];       // the left arrow (or the steering wheel's rim), bottom left

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", [path.join(root, "scripts", "lib", "web_serve.py"), "--host", "127.0.0.1",
      "--port", "0", "--quiet", build], { stdio: ["ignore", "pipe", "inherit"] });
    let text = "";
    server.stdout.on("data", (d) => {
      text += d;
      const m = text.match(/^(http:\/\/\S+)\n/);
      if (m) resolve({ server, url: m[1] });
    });
    server.on("exit", (code) => reject(new Error("the web server stopped (exit " + code + ")")));
  });
}

class Game {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
    this.log = [];
    this.seen = 0;
    page.on("console", (m) => this.log.push(m.text()));
    page.on("pageerror", (e) => this.log.push("[page error] " + e.message));
  }
  text() { return this.log.join("\n"); }
  async wait(pattern, seconds) {
    const re = new RegExp(pattern);
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
      const i = this.log.findIndex((l, n) => n >= this.seen && re.test(l));
      if (i >= 0) { this.seen = i + 1; return this.log[i]; }
      await sleep(100);
    }
    throw new Error("the game did not log /" + pattern + "/ within " + seconds + " s; its last lines:\n  " +
      this.log.slice(-15).join("\n  "));
  }
  cardUp() {
    const t = this.text();
    const shown = [...t.matchAll(/Ads: (interstitial|video ad|rewarded video) shown/g)].map((m) => m.index);
    const gone = [...t.matchAll(/Ads: (interstitial|video ad|rewarded video) (closed|finished|skipped|failed)/g)]
      .map((m) => m.index);
    return shown.length > 0 && (gone.length === 0 || gone[gone.length - 1] < shown[shown.length - 1]);
  }
  // Fingers down, held, then up; each finger is [x, y], all at once.
  async touch(fingers, holdMs = 80) {
    const points = fingers.map(([x, y], id) => ({ x, y, id, radiusX: 8, radiusY: 8, force: 1 }));
    await this.cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: points });
    await sleep(holdMs);
    await this.cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: points });
    await this.cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  }
  async tap(pos) {
    if (this.cardUp()) {
      await this.touch([CARD_CLOSE]);
      await this.wait("Ads: (interstitial|video ad|rewarded video) (closed|finished|skipped)", 5);
    }
    await this.touch([pos]);
  }
  async screenshot(name) {
    const file = path.join(out, name);
    await this.page.screenshot({ path: file });
    return file;
  }
  value(expression) { return this.page.evaluate(expression); }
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
  const chromium = process.env.CONVOY_CHROMIUM || "/usr/bin/chromium";
  const { server, url } = await serve();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "convoy-chromium-"));
  const browserArgs = ["--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--ignore-gpu-blocklist",
    "--enable-webgl", "--no-first-run", "--no-default-browser-check", "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows", "--mute-audio"];
  if (process.getuid && process.getuid() === 0) browserArgs.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args: browserArgs,
    userDataDir: profile, defaultViewport: null, protocolTimeout: 120000 });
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
    await page.goto(url, { waitUntil: "load", timeout: 120000 });

    await step("the title's first frame, the canvas filling the page", async () => {
      await page.waitForFunction(() => window.Module && Module.convoyFirstFrameMs !== undefined,
        { timeout: 120000, polling: 100 });
      figures.push("time to the title's first frame: " + Math.round(await game.value(() => Module.convoyFirstFrameMs)) +
        " ms after the page started loading (" + (Date.now() - started) + " ms measured from the test)");
      await game.wait("Scene MainMenu", 20);
      const size = await game.value(() => [Module.canvas.width, Module.canvas.height]);
      if (size[0] !== 1280 || size[1] !== 720) throw new Error("the canvas draws " + size.join("x") + ", not 1280x720");
    });

    await step("the menus by touch into the mission", async () => {
      await game.wait("Ads: banner shown", 30);
      await game.wait("Ads: interstitial shown", 30);
      await sleep(500);
      await game.screenshot("title.png");
      await game.touch([CARD_CLOSE]);
      await game.wait("Ads: interstitial closed", 10);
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
      const bytes = await game.value(() => Array.from(Module.FS.readFile("/saves/prefs.sqlite3")));
      const saved = path.join(out, "reloaded.sqlite3");
      fs.writeFileSync(saved, Buffer.from(bytes));
      const script = path.join(out, "reloaded.scn");
      fs.writeFileSync(script, "expect pref SelectedTruck 0\nexpect pref LevelSelected 0\n");
      const runner = fs.existsSync(path.join(build, "convoy-headless")) ? path.join(build, "convoy-headless")
        : path.join(root, "build", "release", "app", "convoy");
      const r = spawnSync(runner, ["--headless", "--script", script, "--prefs", saved], { encoding: "utf8" });
      if (r.status !== 0) throw new Error("the reloaded saves are not as played:\n" + r.stdout.slice(-1500) + r.stderr.slice(-1500));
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
