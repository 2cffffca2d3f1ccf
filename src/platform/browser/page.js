// The page's side of the game (joined to convoy.js ahead of the game):
// where the assets and saves are, saves kept in the browser's IndexedDB (one
// tab at a time), sound started by the first touch, the end of a game, and
// what makes it an app on a phone (files kept for offline play, full screen
// across, the offer to install it).
// Settings of the simulated ad networks from the page's address
// (convoy.html?ad-setting=interstitialStartDelay=0), as --ad-setting gives
// them on the desktop; the game checks each one as it does there.
(function () {
  var args = Module["arguments"] || [];
  try {
    new URLSearchParams(window.location.search).getAll("ad-setting").forEach(function (v) {
      args.push("--ad-setting", v);
    });
  } catch (e) {}
  Module["arguments"] = args;
})();

// ---- the saves ------------------------------------------------------------
// The save file lives in memory (/saves) and is copied to IndexedDB after each
// commit; what IndexedDB holds is read back before the game starts.
//
// One tab of the game at a time saves. It holds the lock "convoy-saves"
// (Web Locks) for as long as it is open; where the browser has no Web Locks
// (older browsers, and any page that is not a secure context, such as one
// served over plain http to a phone on the network) the tabs agree over a
// BroadcastChannel of the same name instead. A second tab loads the saves,
// plays without copying anything and is told so by the game; once the first
// tab closes it reads the saves back and saves from then on.
//
// The save store asks Module.convoySavesState(): bit 1 this tab saves, 2 the
// saves could not be read at start (nothing is copied: IndexedDB keeps what
// it held), 4 the last copy failed (tried again after the next commit and
// every few seconds). Module.convoySaves counts the copies done; a test sets
// Module.convoyFailCopies to N to make the next N copies fail.
Module["convoySaves"] = 0;
Module["convoyFailCopies"] = 0;
(function () {
  var RETRY_MS = 4000;
  var saves = { held: false, unread: false, failing: false, way: "" };
  Module["convoySavesState"] = function () {
    return (saves.held ? 1 : 0) | (saves.unread ? 2 : 0) | (saves.failing ? 4 : 0);
  };

  // Calls first(held) once at the start, then takeOver() when a tab that did
  // not get the saves gets them. Returns how the tabs agree.
  function claim(first, takeOver) {
    var nav = typeof navigator !== "undefined" ? navigator : {};
    var forever = new Promise(function () {});
    var answered = false;
    function answer(held) {
      if (answered) return;
      answered = true;
      first(held);
    }
    if (nav.locks && typeof nav.locks.request === "function") {
      nav.locks.request("convoy-saves", { ifAvailable: true }, function (lock) {
        if (lock) { answer(true); return forever; }
        answer(false);
        nav.locks.request("convoy-saves", function () { takeOver(); return forever; });
        return null;
      }).catch(function (e) {
        console.warn("Saves: the tabs cannot agree on who saves (" + e + "); this one saves");
        answer(true);
      });
      return "Web Locks";
    }
    if (typeof BroadcastChannel === "function") {
      // Each tab asks; the one that holds the saves answers, and says so
      // every second besides. Two asking at once: the smaller id goes first.
      // A waiting tab asks again when the holder says it goes, or when it has
      // not been heard for a while (gone without a word, or frozen).
      var channel = new BroadcastChannel("convoy-saves");
      var me = Math.random();
      var state = "asking", heard = 0;
      var ask = function () {
        state = "asking";
        channel.postMessage({ kind: "ask", id: me });
        setTimeout(function () {
          if (state !== "asking") return;
          state = "holding";
          channel.postMessage({ kind: "held", id: me });
          if (answered) takeOver(); else answer(true);
        }, 1500);
      };
      channel.onmessage = function (event) {
        var m = event.data || {};
        if (m.kind === "ask") {
          if (state === "holding") channel.postMessage({ kind: "held", id: me });
          else if (state === "asking" && m.id < me) { state = "waiting"; heard = Date.now(); answer(false); }
        } else if (m.kind === "held") {
          heard = Date.now();
          if (state === "asking") { state = "waiting"; answer(false); }
          else if (state === "holding" && m.id !== me) console.warn("Saves: another tab says it saves too");
        } else if (m.kind === "gone" && state === "waiting") {
          ask();
        }
      };
      setInterval(function () {
        if (state === "holding") channel.postMessage({ kind: "held", id: me });
        else if (state === "waiting" && Date.now() - heard > 8000) ask();
      }, 1000);
      // A tab that leaves (closed, frozen, kept in the browser's page cache)
      // lets the saves go; one that comes back while another may have taken
      // them over starts again.
      var leave = function () {
        if (state !== "holding") return;
        state = "left";
        channel.postMessage({ kind: "gone", id: me });
      };
      var back = function () { if (state === "left") location.reload(); };
      window.addEventListener("pagehide", leave);
      document.addEventListener("freeze", leave);
      window.addEventListener("pageshow", function (event) { if (event.persisted) back(); });
      document.addEventListener("resume", back);
      ask();
      return "BroadcastChannel";
    }
    answer(true);
    return "";
  }

  function takeOver() {
    FS.syncfs(true, function (err) {
      if (err) {
        console.warn("Saves: the other tab has closed, but the browser's storage could not be read (" + err + "); trying again");
        setTimeout(takeOver, RETRY_MS);
        return;
      }
      saves.held = true;
      console.info("Saves: the other tab has closed; this one reads the saves again and saves from now on");
    });
  }

  Module["preRun"] = Module["preRun"] || [];
  Module["preRun"].push(function () {
    ENV["CONVOY_ASSETS"] = "/assets";
    ENV["CONVOY_PREFS"] = "/saves/prefs.sqlite3";
    FS.mkdir("/saves");
    FS.mount(IDBFS, {}, "/saves");
    addRunDependency("convoy-saves");
    saves.way = claim(function (held) {
      FS.syncfs(true, function (err) {
        if (err) {
          saves.unread = true;
          console.warn("Saves: the browser's storage could not be read (" + err + "); progress lasts until the page closes");
        } else if (!held) {
          console.info("Saves: Convoy is open in another tab; this one plays without saving until that one closes");
        }
        saves.held = held;
        removeRunDependency("convoy-saves");
      });
    }, takeOver);
    console.info(saves.way ? "Saves: one tab at a time saves (" + saves.way + ")"
      : "Saves: this browser cannot tell its tabs apart: each saves what it plays");
  });

  // Copies the saves to IndexedDB; a copy asked for while one runs follows it.
  var running = false, again = false, retry = null;
  function persist() {
    if (!saves.held || saves.unread) return;
    if (running) { again = true; return; }
    running = true;
    if (retry) { clearTimeout(retry); retry = null; }
    var done = function (err) {
      running = false;
      if (err) {
        if (!saves.failing) console.warn("Saves: could not be written to the browser's storage (" + err + "); trying again");
        saves.failing = true;
        if (!again) retry = setTimeout(function () { retry = null; persist(); }, RETRY_MS);
      } else {
        if (saves.failing) console.info("Saves: written to the browser's storage again");
        saves.failing = false;
        Module["convoySaves"]++;
      }
      if (again) { again = false; persist(); }
    };
    if (Module["convoyFailCopies"] > 0) {
      Module["convoyFailCopies"]--;
      setTimeout(function () { done(new Error("a test made this copy fail")); }, 0);
      return;
    }
    FS.syncfs(false, done);
  }
  Module["convoyPersist"] = persist;

  // Asked once the player has won or bought something: a browser may clear
  // best-effort storage when it runs short of space, not persistent storage.
  Module["convoyKeepSaves"] = function () {
    var storage = typeof navigator !== "undefined" && navigator.storage;
    if (!storage || typeof storage.persist !== "function") {
      console.info("Saves: this browser cannot be asked to keep them (no persistent storage)");
      return;
    }
    console.info("Saves: asking the browser for persistent storage");
    storage.persist().then(function (granted) {
      console.info(granted ? "Saves: persistent storage granted: the browser keeps them when it runs short of space"
        : "Saves: persistent storage not granted: the browser may clear them when it runs short of space");
    }, function (e) {
      console.warn("Saves: asking for persistent storage failed (" + e + ")");
    });
  };
})();

// Browsers start sound only from a touch, click or key: the first one
// resumes the audio the game opened.
(function () {
  var kinds = ["touchstart", "touchend", "pointerdown", "mousedown", "keydown"];
  function unlock() {
    var sdl = Module["SDL2"];
    var context = sdl && sdl.audioContext;
    if (!context) return;
    if (context.state === "suspended") context.resume();
    if (context.state === "running")
      kinds.forEach(function (k) { document.removeEventListener(k, unlock, true); });
  }
  if (typeof document !== "undefined")
    kinds.forEach(function (k) { document.addEventListener(k, unlock, true); });
})();

Module["convoyEnded"] = function (code) {
  Module["convoyExitCode"] = code;
  var ended = typeof document !== "undefined" && document.getElementById("ended");
  if (ended) ended.style.display = "flex";
};

// Each frame the game runs: Module.convoyFirstFrameMs is the time from the
// page's start to the end of the first one (when the next one begins),
// Module.convoyFrameTimes the time between frames (the last 4000), for tests
// and measurements.
Module["convoyFrameTimes"] = [];
Module["convoyFrameCount"] = 0;
Module["convoyFrame"] = function () {
  var now = performance.now();
  if (++Module["convoyFrameCount"] === 2) {
    Module["convoyFirstFrameMs"] = now;
    if (Module["convoyKeepFiles"]) Module["convoyKeepFiles"]();
  }
  if (Module["convoyFrameCount"] >= 2) {
    var times = Module["convoyFrameTimes"];
    times.push(now - Module["convoyLastFrame"]);
    if (times.length > 4000) times.shift();
  }
  Module["convoyLastFrame"] = now;
};

// ---- an app on a phone -----------------------------------------------------
// The service worker (convoy-sw.js, written by the build) keeps the game's
// files for offline play; it is registered once the game runs, so that it
// does not compete with the first load. Browsers allow one only in a secure
// context (https, or localhost).
(function () {
  if (typeof window === "undefined" || typeof navigator === "undefined") return;
  Module["convoyKeepFiles"] = function () {
    if (!("serviceWorker" in navigator) || !window.isSecureContext) {
      console.info("Offline: the game's files cannot be kept here (service workers need https or localhost)");
      return;
    }
    navigator.serviceWorker.register("convoy-sw.js").then(function () {
      return navigator.serviceWorker.ready;
    }).then(function () {
      console.info("Offline: the game's files are kept for offline play");
    }, function (e) {
      console.warn("Offline: the game's files cannot be kept (" + e + ")");
    });
  };

  // Full screen and across where the browser allows: an installed app asks
  // at start; a page on a touch screen on the first touch (the browser wants
  // a gesture), once.
  var media = function (q) { return !!(window.matchMedia && window.matchMedia(q).matches); };
  function across() {
    var o = screen.orientation;
    if (o && typeof o.lock === "function") o.lock("landscape").catch(function () {});
  }
  if (media("(display-mode: fullscreen), (display-mode: standalone)")) {
    across();
  } else if (media("(pointer: coarse)")) {
    var full = function () {
      document.removeEventListener("touchend", full, true);
      var el = document.documentElement;
      var ask = el.requestFullscreen || el.webkitRequestFullscreen;
      if (!ask || document.fullscreenElement || document.webkitFullscreenElement) return;
      var p = ask.call(el, { navigationUI: "hide" });
      if (p && p.then) p.then(across, function () {});
    };
    document.addEventListener("touchend", full, true);
  }

  // The offer to install the game, where the browser makes one: a button on
  // the title while the offer stands.
  var offer = null, scene = "";
  function hint() {
    var button = document.getElementById("install");
    if (button) button.style.display = offer && scene === "MainMenu" ? "block" : "none";
  }
  window.addEventListener("beforeinstallprompt", function (event) {
    event.preventDefault();
    offer = event;
    console.info("Install: the browser offers to install the game");
    hint();
  });
  window.addEventListener("appinstalled", function () {
    offer = null;
    console.info("Install: the game is installed");
    hint();
  });
  Module["convoyScene"] = function (name) { scene = name; hint(); };
  Module["convoyInstall"] = function () {
    if (!offer) return;
    var o = offer;
    offer = null;
    hint();
    o.prompt();
    Promise.resolve(o.userChoice).then(function (choice) {
      console.info("Install: the player answered " + (choice && choice.outcome));
    }, function () {});
  };
})();
