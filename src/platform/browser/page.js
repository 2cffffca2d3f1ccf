// The page's side of the game (joined to convoy.js ahead of the game):
// where the assets and saves are, saves kept in the browser's IndexedDB,
// sound started by the first touch, the end of a game.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  ENV["CONVOY_ASSETS"] = "/assets";
  ENV["CONVOY_PREFS"] = "/saves/prefs.sqlite3";
  // The save file lives in memory and is copied to IndexedDB after each
  // commit; what IndexedDB holds is read back before the game starts.
  FS.mkdir("/saves");
  FS.mount(IDBFS, {}, "/saves");
  addRunDependency("convoy-saves");
  FS.syncfs(true, function (err) {
    if (err) console.warn("Saves: the browser's storage could not be read (" + err + "); progress lasts until the page closes");
    removeRunDependency("convoy-saves");
  });
});

// Copies the saves to IndexedDB; a copy asked for while one runs follows it.
// Module.convoySaves counts the copies done, for tests.
Module["convoySaves"] = 0;
(function () {
  var running = false, again = false;
  function persist() {
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) console.warn("Saves: could not be written to the browser's storage (" + err + ")");
      else Module["convoySaves"]++;
      if (again) { again = false; persist(); }
    });
  }
  Module["convoyPersist"] = persist;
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
  if (++Module["convoyFrameCount"] === 2) Module["convoyFirstFrameMs"] = now;
  if (Module["convoyFrameCount"] >= 2) {
    var times = Module["convoyFrameTimes"];
    times.push(now - Module["convoyLastFrame"]);
    if (times.length > 4000) times.shift();
  }
  Module["convoyLastFrame"] = now;
};
