/*
 * Downloads a list of promoted packages and their icons, then shows them in turn on the Image of
 * its own object and opens a store page on a click. Start launches loadPromotions, which fetches
 * the list and hands over to makeTextures; that loads the icons one after another and finally sets
 * verifyTextures repeating. The list and sprites live in a Shared record held by the engine, while
 * the index of the promotion on show belongs to the instance. The routines fetch that record again
 * after waiting for a download.
 */
#include "services/custom_cross_promo.h"

#include <cstdio>
#include <memory>

#include "core/settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/engine/ui.h"
#include "platform/web/client.h"
#include "platform/web/url.h"
#include "platform/web/web_runtime.h"

// The timer in makeTextures starts verifyTextures by its name as a string, so the name registered
// here and the one used there must stay the same.
CONVOY_REFLECT(CustomCrossPromo) {
    r.field("ApplicationPackage", &CustomCrossPromo::ApplicationPackage)
        .state("url", &CustomCrossPromo::url)
        .state("currentPromotionIndex", &CustomCrossPromo::currentPromotionIndex)
        .computed("platform",
                  [](const CustomCrossPromo& c) {
                      const auto* s = CustomCrossPromo::shared(c.engine());
                      return engine::Json(s ? s->platform : std::string());
                  })
        .computed("packages",
                  [](const CustomCrossPromo& c) {
                      const auto* s = CustomCrossPromo::shared(c.engine());
                      return s ? engine::Json(s->packages) : engine::Json::array();
                  })
        .computed("promotionalSprites",
                  [](const CustomCrossPromo& c) {
                      engine::Json list = engine::Json::array();
                      if (const auto* s = CustomCrossPromo::shared(c.engine()); s && s->promotionalSprites)
                          for (const auto& p : *s->promotionalSprites) list.push_back(p._package);
                      return list;
                  })
        .method("verifyTextures", &CustomCrossPromo::verifyTextures)
        .method("onClick", &CustomCrossPromo::onClick)
        .method("log", &CustomCrossPromo::log)
        .routine("makeTextures", &CustomCrossPromo::makeTextures);
}

namespace {

// The size of one texel in texture coordinates: "(1/width, 1/height)".
std::string texelSize(const engine::Texture& t) {
    char buf[64];
    // A 4 x 4 texture gives "(0.25, 0.25)". A side of zero gives 0 instead of a division by zero.
    std::snprintf(buf, sizeof buf, "(%g, %g)", t.width > 0 ? 1.0 / t.width : 0.0,
                  t.height > 0 ? 1.0 / t.height : 0.0);
    return buf;
}

std::shared_ptr<engine::Texture> placeholderTexture(const std::string& name) {
    auto t = std::make_shared<engine::Texture>();
    t->name = name;
    t->width = 4;
    t->height = 4;
    // Four bytes for each of the 16 pixels, all 255: opaque white.
    t->rgba.assign(4 * 4 * 4, 255);
    return t;
}

} // namespace

// One record per engine, so a later instance finds the sprites an earlier one loaded and does not
// download them again.
CustomCrossPromo::Shared* CustomCrossPromo::shared(engine::Engine& e) { return &e.ensureService<Shared>(); }

void CustomCrossPromo::log(const std::string& msg) { engine().log().info(msg); }

// Set-up mistakes (no usable server address, no download client) are warnings;
// what the server sends, or fails to, is part of the promotion's own log.
void CustomCrossPromo::logSetupError(const std::string& msg) { engine().log().warning(msg); }

std::vector<std::string> CustomCrossPromo::splitPackages(std::string_view text) {
    std::vector<std::string> ids;
    std::size_t start = 0;
    // Runs one step past the last character so that a final line without a line break is still
    // taken. Empty pieces are dropped, which also handles CR LF: "a\r\nb" yields "a" at the CR,
    // nothing at the LF and "b" at the end. Spaces are kept as part of an id.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
        if (i > start) ids.emplace_back(text.substr(start, i - start));
        start = i + 1;
    }
    return ids;
}

// An empty result means there is no usable address and the reason has been logged, so callers just
// stop.
std::string CustomCrossPromo::serverFolder() {
    std::string base = settings::get(engine(), kServerKey);
    if (base.empty()) {
        logSetupError(std::string("Error .. no cross-promotion server is configured under \"") + kServerKey + "\"");
        return {};
    }
    if (!web::isWebAddress(base)) {
        logSetupError(std::string("Error .. the setting \"") + kServerKey + "\" is not an http(s) address");
        return {};
    }
    // Lets the setting be written with or without a trailing slash. The check for an empty string
    // above is what makes back() valid here.
    if (base.back() != '/') base += '/';
    const Shared* s = shared(engine());
    return base + (s ? s->platform : std::string(kPlatform));
}

void CustomCrossPromo::Start() { startRoutine(loadPromotions(), "Start"); }

engine::Routine CustomCrossPromo::loadPromotions() {
    Shared* s = shared(engine());
    if (!s) co_return;
    s->platform = kPlatform;
    // Creates an empty list when there is none yet; verifyTextures, onClick and makeTextures all
    // treat an absent list as nothing to use.
    if (!s->promotionalSprites) s->promotionalSprites.emplace();
    if (!s->promotionalSprites->empty()) co_return; // loaded earlier in this run

    const std::string folder = serverFolder();
    if (folder.empty()) co_return;
    web::Client* client = web::client(engine());
    if (!client) {
        logSetupError("Error .. no download client is installed");
        co_return;
    }
    const auto list = client->getText(folder + "/Settings/crossPromo.txt");
    co_await engine::waitFor(list);
    if (!list->ok()) {
        log("Error .. " + list->error());
        co_return;
    }

    std::vector<std::string> ids = splitPackages(list->text());
    // Surplus ids are cut from the end, so the order of the server's list decides which ones
    // remain.
    if (ids.size() > kMaxPackages) {
        log("Error .. the promotion list holds " + std::to_string(ids.size()) + " ids; only the first " +
                 std::to_string(kMaxPackages) + " are used");
        ids.resize(kMaxPackages);
    }
    // Fetched again because the routine was suspended during the download, and the earlier pointer
    // is not relied on across that wait.
    s = shared(engine());
    if (!s) co_return;
    s->packages = std::move(ids);
    if (!s->packages.empty()) startRoutine(makeTextures(), "makeTextures");
}

engine::Routine CustomCrossPromo::makeTextures() {
    Shared* s = shared(engine());
    if (!s) co_return;
    const std::vector<std::string> ids = s->packages; // a copy another instance cannot change under us
    const std::string folder = serverFolder();
    web::Client* client = web::client(engine());
    if (folder.empty() || !client) co_return;

    // The icons load strictly one at a time, so the sprites keep the order of the list. A failed
    // icon is logged and left out without stopping the rest.
    for (const std::string& id : ids) {
        // The id comes from the server's list, so it is encoded to stay a single path segment; a
        // slash in it would otherwise change the folder.
        url = folder + "/icons/" + web::percentEncode(id) + ".png";
        log(url);
        auto texture = placeholderTexture(id);
        const auto icon = client->getImage(url, {}, web::ImageBounds::square(kMaxIconSide));
        co_await engine::waitFor(icon);
        // A download can succeed and still carry no texture, hence both tests. The error text may
        // then be empty, so a fixed message stands in.
        if (!icon->ok() || !icon->texture()) {
            log("Error .. " + (icon->error().empty() ? std::string("the icon did not decode") : icon->error()));
            continue;
        }
        const engine::Texture& picture = *icon->texture();
        // Checked before the pixels are copied, so an oversized picture never reaches the shared
        // list.
        if (picture.width > kMaxIconSide || picture.height > kMaxIconSide) {
            log("Error .. the icon is " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                     " pixels, more than " + std::to_string(kMaxIconSide) + " on a side");
            continue;
        }
        log("Done.." + texelSize(*texture));
        texture->width = picture.width;
        texture->height = picture.height;
        texture->rgba = picture.rgba;
        ++texture->revision;
        s = shared(engine());
        if (!s || !s->promotionalSprites) co_return;
        // The instance's own ApplicationPackage is kept out, so the game does not promote itself.
        if (id != ApplicationPackage) s->promotionalSprites->emplace_back(texture, id);
    }

    s = shared(engine());
    if (!s || !s->promotionalSprites) co_return;
    log("Promotions" + std::to_string(s->promotionalSprites->size()));
    log("Packages::" + std::to_string(s->packages.size()));
    invokeRepeating("verifyTextures", kRotationSeconds, kRotationSeconds);
}

void CustomCrossPromo::verifyTextures() {
    const Shared* s = shared(engine());
    const std::size_t total = s && s->promotionalSprites ? s->promotionalSprites->size() : 0;
    // Advances before showing: with three promotions the index goes 0, 1, 2, 0. The total becomes
    // an int before 1 is taken off, so an empty list gives -1 and the index falls to 0; in
    // unsigned arithmetic it would wrap to a huge number.
    if (currentPromotionIndex < static_cast<int>(total) - 1) ++currentPromotionIndex;
    else currentPromotionIndex = 0;

    engine::Image* image = getComponent<engine::Image>();
    if (image) image->color = engine::Color{1, 1, 1, 1};
    if (total == 0) {
        log("Error in verifyTextures: no promotion to show (index " + std::to_string(currentPromotionIndex) +
                 " of 0)");
        return;
    }
    if (!image) {
        logSetupError("Error in verifyTextures: " + gameObject().path() + " has no Image to show the promotion on");
        return;
    }
    image->sprite = (*s->promotionalSprites)[static_cast<std::size_t>(currentPromotionIndex)]._sprite;
    log("verifyTextures " + std::to_string(currentPromotionIndex) + " SIZE" + std::to_string(total));
}

void CustomCrossPromo::onClick() {
    const Shared* s = shared(engine());
    // Also covers the empty list, where the index is 0 but no entry exists. Such a click is
    // ignored without a message.
    if (!s || !s->promotionalSprites || currentPromotionIndex < 0 ||
        currentPromotionIndex >= static_cast<int>(s->promotionalSprites->size()))
        return;
    const std::string prefix = settings::get(engine(), kStorePrefixKey);
    if (prefix.empty()) {
        engine().log().warning(std::string("CustomCrossPromo: no store page prefix is configured under \"") +
                               kStorePrefixKey + "\"; nothing opened");
        return;
    }
    // Uses the index that verifyTextures last set, so the page opened belongs to the picture it
    // put on the Image.
    const CustomSprite& shown = (*s->promotionalSprites)[static_cast<std::size_t>(currentPromotionIndex)];
    engine().app().openUrl(prefix + web::percentEncode(shown._package));
}
