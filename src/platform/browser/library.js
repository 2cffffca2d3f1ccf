// JavaScript the game calls by name (linked with --js-library).
mergeInto(LibraryManager.library, {
  // SDL's audio for the page calls these helpers of the runtime without
  // asking for them: it resumes itself on the first touch, click or key.
  convoy_keep_sdl_helpers__deps: ["$autoResumeAudioContext", "$dynCall"],
  convoy_keep_sdl_helpers: function () {},
});
