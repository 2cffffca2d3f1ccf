// The headless runner in Node: the game reads the environment it was
// started with (CONVOY_PREFS, XDG_DATA_HOME, CONVOY_ASSETS...), as on the
// desktop.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  for (var name in process.env) ENV[name] = process.env[name];
});
