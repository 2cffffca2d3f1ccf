#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/routine.h"
#include "services/custom_sprite.h"

// A clickable image in the menus that advertises the publisher's other apps.
// On its first frame it downloads the list of package ids from the
// cross-promotion server, then one icon per package, one after another, and
// from then on shows the icons in turn, one every 3 s of game time. A click
// opens the store page of the app on show.
//
// The lists are shared by every copy for the whole run (kept by the engine,
// so they outlive scene changes): a later copy that finds promotions already
// loaded downloads nothing and keeps the picture its scene gave it.
//
// Server layout under the base address B (setting "crossPromoServerUrl"):
//   B + "Android/Settings/crossPromo.txt"   one package id per line
//   B + "Android/icons/" + id + ".png"      the icon of package id
// The list is split at every CR and LF, empty pieces dropped, nothing
// trimmed. Ids are percent-encoded wherever they go into an address; the
// store page is the prefix in "crossPromoStorePrefix" followed by the encoded
// id (so the prefix ends in "?id=" or "&id=").
class CustomCrossPromo : public engine::Component {
    CONVOY_COMPONENT(CustomCrossPromo)
public:
    // ---- configured ------------------------------------------------------
    std::string ApplicationPackage; // this app's own id: downloaded like any other, never shown

    // ---- state -------------------------------------------------------------
    std::string url;                // the icon address last requested
    int currentPromotionIndex = -1; // the promotion on show, -1 before the first

    // What every copy shares for the run.
    struct Shared {
        std::string platform;
        std::vector<std::string> packages;
        std::optional<std::vector<CustomSprite>> promotionalSprites;
    };
    // The current engine's shared lists (made on first use); null without an engine.
    static Shared* shared(engine::Engine& engine);

    static constexpr const char* kServerKey = "crossPromoServerUrl";
    static constexpr const char* kStorePrefixKey = "crossPromoStorePrefix";
    static constexpr const char* kPlatform = "Android";
    static constexpr double kRotationSeconds = 3.0;
    // Safety bounds on what a server can make the game hold: ids past the
    // first kMaxPackages are ignored, and an icon wider or taller than
    // kMaxIconSide pixels is skipped like a failed download.
    static constexpr std::size_t kMaxPackages = 32;
    static constexpr int kMaxIconSide = 1024;

    void Start() override;

    engine::Routine makeTextures(); // the icon downloads
    void verifyTextures();          // the rotation step, run every 3 s
    void onClick();
    void log(const std::string& msg);

    // The list text split into package ids (CR and LF end lines, empty pieces dropped, no trimming).
    static std::vector<std::string> splitPackages(std::string_view text);

private:
    engine::Routine loadPromotions(); // the list download, run as the first frame
    void logSetupError(const std::string& msg); // a warning: the scene or the settings need fixing
    std::string serverFolder(); // B + platform, or "" (logged) when no usable base is set
};
