#pragma once

// What the game needs from the page it runs in, when built for the browser.

#include <functional>
#include <string>

namespace browser {

// Runs `frame` once per animation frame of the page until it returns false.
// Does not return: the caller's stack stays in place (its locals stay valid
// for the frames) while the page goes on without it.
[[noreturn]] void runFrames(std::function<bool()> frame);

// Runs `body` on a stack of its own, kept for good: the frames runFrames
// hands to the page use whatever `body`'s calls left on it. (The page's
// callbacks start from the bottom of the ordinary stack, and an exception
// passing through a call hands that call's stack back; a stack of its own
// keeps the game's locals whatever happens to the ordinary one.)
int runOnOwnStack(const std::function<int()>& body);

// Tells the page the game is over (the player quit, or the first scene
// could not be loaded), with the exit code the desktop game would give.
void gameEnded(int exitCode);

// Tells the page which scene the player sees (the page offers to install the
// game on the title).
void sceneShown(const std::string& name);

// Opens an http:// or https:// address in a new tab, out of the game's
// reach (no opener). False for any other address.
bool openInNewTab(const std::string& url);

} // namespace browser
