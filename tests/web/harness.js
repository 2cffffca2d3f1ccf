// What the browser tests share: the served build, headless chromium with the
// flags the page needs, and a page of the game whose console is read.
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawn, spawnSync } = require("child_process");
const puppeteer = require("puppeteer-core");

const root = path.resolve(__dirname, "..", "..");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Serves `folder` on 127.0.0.1 at `port` (a free one by default):
// { server, url } (the page's address).
function serve(folder, port = 0) {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", [path.join(root, "scripts", "lib", "web_serve.py"), "--host", "127.0.0.1",
      "--port", String(port), "--quiet", folder], { stdio: ["ignore", "pipe", "inherit"] });
    let text = "";
    server.stdout.on("data", (d) => {
      text += d;
      const m = text.match(/^(http:\/\/\S+)\n/);
      if (m) resolve({ server, url: m[1] });
    });
    server.on("exit", (code) => reject(new Error("the web server stopped (exit " + code + ")")));
  });
}

// The installed chromium (CONVOY_CHROMIUM overrides it) on a profile of its
// own: { browser, profile }.
async function launch() {
  const chromium = process.env.CONVOY_CHROMIUM || "/usr/bin/chromium";
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "convoy-chromium-"));
  const browserArgs = ["--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--ignore-gpu-blocklist",
    "--enable-webgl", "--no-first-run", "--no-default-browser-check", "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows", "--mute-audio"];
  if (process.getuid && process.getuid() === 0) browserArgs.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args: browserArgs,
    userDataDir: profile, defaultViewport: null, protocolTimeout: 120000 });
  return { browser, profile };
}

// Where things are in a 1280x720 page (the same places as in the window).
const places = {
  CARD_CLOSE: [998, 152],
  TITLE_PLAY: [640, 434],
  GARAGE_SELECT: [1120, 640],
  LEVELS_PLAY: [640, 640],
  MISSION_DRIVE: [640, 520],
  CUTSCENE_SKIP: [1170, 60],
  GAS: [1175, 580],       // the gas pedal, bottom right
  LEFT: [115, 605],       // the left arrow (or the steering wheel's rim), bottom left
  TITLE_SETTINGS: [1009, 688],
  SETTINGS_MUSIC_LESS: [657, 264],
  SETTINGS_DONE: [640, 615],
};

// A page of the game: its console lines, waited for in order, and touches.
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
  value(expression, ...args) { return this.page.evaluate(expression, ...args); }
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
      await this.touch([places.CARD_CLOSE]);
      await this.wait("Ads: (interstitial|video ad|rewarded video) (closed|finished|skipped)", 5);
    }
    await this.touch([pos]);
  }
}

// Checks the saves a page holds now (its /saves/prefs.sqlite3) with the
// headless runner: `lines` are the script's expectations ("expect pref Cash 9").
// Throws with the runner's output when one does not hold.
async function expectSaves(game, build, out, name, lines) {
  const bytes = await game.value(() => Array.from(Module.FS.readFile("/saves/prefs.sqlite3")));
  const saved = path.join(out, name + ".sqlite3");
  fs.writeFileSync(saved, Buffer.from(bytes));
  const script = path.join(out, name + ".scn");
  fs.writeFileSync(script, lines.join("\n") + "\n");
  const runner = fs.existsSync(path.join(build, "convoy-headless")) ? path.join(build, "convoy-headless")
    : path.join(root, "build", "release", "app", "convoy");
  const r = spawnSync(runner, ["--headless", "--script", script, "--prefs", saved], { encoding: "utf8" });
  if (r.status !== 0) throw new Error("the saves of " + name + " are not as played:\n" + r.stdout.slice(-1500) + r.stderr.slice(-1500));
}

// The value after `name` on the test's command line, or `fallback`.
function option(name, fallback) {
  const args = process.argv.slice(2);
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
}

module.exports = { root, sleep, serve, launch, places, Game, expectSaves, option };
