/*
 * Runs the game's window on SDL and OpenGL: it turns system events into game input and draws each
 * frame's 3D scene and interface. pumpEvents() gathers pointer events in a queue, and the engine's
 * Input phase drains it, works out the ad, notice and safe-area state, and then hands the driving
 * input over. The Present phase draws the picture from that state, shows it and updates the sound.
 * open() has to come before attach() for the window options to count, and attach() hooks both
 * phases into an engine that must stay alive until detach(). The GL objects live between open()
 * and close() and need the context that open() creates.
 */
#include "platform/backend/window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/backend/gl.h"
#include "platform/backend/gl_util.h"
#include "platform/backend/mixer_audio.h"
#include "platform/backend/overlays.h"
#include "platform/backend/png_write.h"
#include "platform/backend/pointer_routing.h"
#include "platform/backend/radar_map.h"
#include "platform/backend/scaled_target.h"
#include "platform/backend/scene_collect.h"
#include "platform/backend/scene_renderer.h"
#include "platform/backend/ui_layout.h"
#include "platform/backend/ui_renderer.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// A page's WebGL names itself after the browser ("WebKit WebGL"); the debug
// extension, where the browser offers it, names the rasterizer underneath,
// which may be a software one (SwiftShader).
EM_JS(int, convoyUnmaskedRenderer, (char* out, int capacity), {
    try {
        // GLctx is Emscripten's current WebGL context, so this works after the context has been
        // created. A result of 0, here or from the catch, leaves the caller with the plain
        // GL_RENDERER name.
        var ext = GLctx.getExtension("WEBGL_debug_renderer_info");
        if (!ext) return 0;
        // Writes at most `capacity` bytes including the terminator, so a long name is cut rather
        // than overrunning the caller's buffer.
        stringToUTF8(String(GLctx.getParameter(ext.UNMASKED_RENDERER_WEBGL)), out, capacity);
        return 1;
    } catch (e) {
        return 0;
    }
});
#endif

namespace backend {

using engine::Color;
using engine::Rect;
using engine::Vec2;

namespace {

// The keys that move through a panel's controls.
std::optional<engine::NavKey> navKeyOf(SDL_Keycode k) {
    switch (k) {
    case SDLK_UP: return engine::NavKey::Up;
    case SDLK_DOWN: return engine::NavKey::Down;
    case SDLK_LEFT: return engine::NavKey::Left;
    case SDLK_RIGHT: return engine::NavKey::Right;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return engine::NavKey::Confirm;
    // No value means the key isn't a navigation key, and pumpEvents() goes on to its next test.
    default: return std::nullopt;
    }
}

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The mouse shares the pointer list with fingers, whose ids pumpEvents() shifts up by one, so
// finger 0 becomes 1 and stays clear of this value.
constexpr std::int64_t kMousePointer = -1;

// A press, move or release as pumpEvents() saw it, waiting in the queue for the next input phase.
struct PointerEvent {
    enum Kind { Down, Move, Up } kind;
    std::int64_t id;
    Vec2 pos; // drawable pixels, y down
};

// A finger or mouse button that is down, with what its press landed on. The target is chosen once
// at the press, and moves and the release are judged against it. The button is held weakly, so one
// destroyed in the meantime simply fails to lock.
struct Pointer {
    std::int64_t id = 0;
    Vec2 pos;
    std::weak_ptr<engine::Component> button; // the button it went down on
    bool onControls = false;
    bool onAdClose = false;
};

// Stick or trigger position as -1 to 1 with a dead zone. A raw 5898 gives just under 0.18 and
// counts as 0, while 5899 passes at about 0.18 without rescaling. The clamp is for -32768, which
// divides to slightly below -1.
float axis(Sint16 v) {
    const float f = static_cast<float>(v) / 32767.0f;
    return std::fabs(f) < 0.18f ? 0.0f : std::clamp(f, -1.0f, 1.0f);
}

} // namespace

struct WindowBackend::Impl {
    // The callbacks set on the owner are read through this reference each time they are needed, so
    // replacing one takes effect at its next use.
    WindowBackend& owner;
    explicit Impl(WindowBackend& o) : owner(o) {}

    // A copy that changes after opening: open() turns multisampling off on a software rasterizer,
    // and setQuality() writes the quality here.
    WindowOptions options;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // True when vsync was asked for and the driver accepted it. Otherwise runLoop() paces the
    // frames itself.
    bool vsync = false;
    // Set once the video subsystem has started, so that close() shuts down just what open() got
    // going.
    bool sdlVideo = false;

    SceneRenderer scene;
    UiRenderer ui;
    TextureCache textures;
    // Two lists because the radar's ground is collected in the middle of drawing the interface.
    // radarMarks() and the frame statistics read `list` after that, so the map must not overwrite
    // it.
    RenderList list, radarList;

    // Offscreen pictures: drawn (multisampled when possible), resolved,
    // then shown; screenshots read the resolved one.
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    // Single-sampled target that the multisampled one resolves into. A zero `fbo` or size means
    // there are no targets yet, and `samples` above zero means msFbo is complete and is the one to
    // draw into.
    GLuint fbo = 0, color = 0, depth = 0;
    int fboW = 0, fboH = 0, samples = 0;
    bool drawn = false;

    // The 3D pass at a lower internal resolution (software rasterizers only),
    // scaled up into the picture before the interface is drawn on it.
    ScaledTarget sceneTarget;
    // Decided in open() from the renderer's name. It selects direct drawing to the back buffer,
    // the scaled 3D pass and the coarser detail limits.
    bool software = false;
    // Fraction of each side at which the 3D pass is drawn. At 0.75 a 1280x720 picture is rendered
    // at 960x540, about 56% of the pixels.
    float scale = 1;
    bool sunShadows = true; // the frame time leaves room for the sun's shadow map
    std::vector<double> recentFrames;

    // The radar's ground, drawn from above and kept while the player drives
    // inside it; vehicles, blips and the player's arrow go on top live.
    RadarMap radarMap;
    // Compared by address to notice a change of game, and not dereferenced.
    const engine::Engine* radarOf = nullptr; // the game the map is of

    float minScale() const { return options.quality == RenderQuality::Low ? 0.4f : 0.5f; }
    float maxScale() const { return options.quality == RenderQuality::Low ? 0.7f : 1.0f; }
    // Level of detail: what is left out (under about 1.5 pixels across at
    // 720 lines, 3.5 in the lighter picture) and what is drawn coarse.
    float minScreenRadius() const { return options.quality == RenderQuality::Low ? 0.01f : 0.004f; }
    float coarseRadius() const { return options.quality == RenderQuality::Low ? 0.15f : 0.07f; }
    // Meshes from files take their first coarse level below this: a software
    // rasterizer shades and sets up every vertex on one thread, so it goes
    // coarse as soon as the detail is a few pixels.
    float meshLod1Radius() const {
        if (!software) return coarseRadius() * RenderList::kMeshLod1;
        return options.quality == RenderQuality::Low ? 0.6f : 0.35f;
    }
    // Local lights a pixel may pay for: every light costs a software
    // rasterizer every pixel it may reach.
    std::size_t lightsPerInstance() const {
        if (options.quality == RenderQuality::Low) return 4;
        return software ? 6 : RenderList::kMaxLocal;
    }

    // Starts between the limits of the current quality, 0.6 within 0.4 to 0.7 for Low and 0.75
    // within 0.5 to 1 otherwise. Old samples are dropped because they were timed under other
    // settings.
    void resetScale() {
        scale = software ? (options.quality == RenderQuality::Low ? 0.6f : 0.75f) : 1.0f;
        sunShadows = true;
        recentFrames.clear();
    }

    // Dynamic resolution: every 20 frames, the median frame time moves the
    // scale a step down when over budget and back up when well under it.
    void adaptScale() {
        // On a GPU the scale stays at 1. A frame time can first be measured at the second input
        // phase, so a value of zero or less is not taken as a sample.
        if (!software || times.frameMs <= 0) return;
        recentFrames.push_back(times.frameMs);
        if (recentFrames.size() < 20) return;
        // Puts the 11th smallest of the 20 samples at index 10 without sorting the rest. A single
        // long hitch, such as a scene load, therefore doesn't move the median.
        std::nth_element(recentFrames.begin(), recentFrames.begin() + 10, recentFrames.end());
        const double median = recentFrames[10];
        // The next decision needs 20 new samples, so frames timed at the old scale don't count
        // towards it.
        recentFrames.clear();
        constexpr double kBudgetMs = 15.5;
        if (median > kBudgetMs) {
            // Already at the lowest resolution: the sun's shadow map goes
            // (blob shadows stay), until frames come in well under budget.
            if (scale <= minScale() + 1e-3f) sunShadows = false;
            // The test above looks at the scale before this step. From 0.75 with a minimum of 0.5,
            // slow medians give 0.65, 0.55 and 0.5, and the next slow one then drops the sun's
            // shadows.
            scale = std::max(minScale(), scale - 0.1f);
        } else if (median < kBudgetMs * 0.7) {
            // With a budget of 15.5 ms, a median below 10.85 raises the scale and one below 7.75
            // also brings the shadows back. Between 10.85 and 15.5 nothing changes, which keeps
            // the scale from swinging back and forth.
            if (median < kBudgetMs * 0.5) sunShadows = true;
            scale = std::min(maxScale(), scale + 0.05f);
        }
    }

    // The engine that holds the hooks, null when detached. detach() calls into it, as does the
    // destructor, so it has to outlive the attachment.
    engine::Engine* engine = nullptr;
    // On a software rasterizer screenshot() draws this game again. It is cleared by detach() from
    // an attached engine and by close().
    engine::Engine* shown = nullptr; // the game whose picture was drawn last
    std::vector<int> hooks;
    std::shared_ptr<MixerAudio> audio;

    // Filled by pumpEvents() and emptied by inputPhase(), so pointer events take effect at a fixed
    // point of the frame.
    std::vector<PointerEvent> queue;
    std::vector<Pointer> pointers;
    // Drawable pixels, y down, like PointerEvent::pos. It starts outside the window until the
    // first mouse event.
    Vec2 mouse{-1, -1};
    bool mouseInside = false;
    OnScreenControls controls;
    KeySteering keySteering;
    DrivingView drivingView;
    bool driveWasActive = false;
    SDL_GameController* pad = nullptr;
    // SDL's instance id of the open pad. Removal events name the device by this id and not by its
    // index.
    SDL_JoystickID padId = -1;
    // Pending waits for the next input phase to tell the owner. Reported stays set until focus
    // returns, so losing focus and being minimised in one go count as a single loss.
    bool focusLostPending = false;
    bool focusLostReported = false;

    bool overlay = false;
    FrameTimes times;
    Clock::time_point frameStart{}, lastFrameStart{};
    bool haveLastFrame = false;

    // The safe area: the display's cut-outs and the banners' strips.
    SafeArea cutouts;
    // Recomputed in each input phase before any pointer event is handled. Hit tests and drawing
    // both lay out the interface with it, so they agree on where a button is.
    SafeArea safe;
    // Panels the ad card waits behind, and how long each has been on screen.
    std::vector<std::pair<const engine::GameObject*, double>> holdShown;
    // Written by updateHold() and read by shownAd(), which hides the card while this is set.
    bool cardHeld = false;
    // Notices on screen: serial and real seconds shown.
    std::vector<std::pair<unsigned, double>> noticeAges;

    // ---- sizes and coordinates -------------------------------------------------
    Vec2 drawable() const {
        // A missing or zero-sized window gives 1x1, so the aspect ratio and the coordinate
        // conversions don't divide by zero.
        int w = 0, h = 0;
        if (window) SDL_GL_GetDrawableSize(window, &w, &h);
        return {static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1))};
    }
    float refScale(Vec2 size) const { return referenceScale(size); }
    // The height is the fixed reference height whatever the window's size, and the width follows
    // its shape.
    Vec2 refSize(Vec2 size) const { return {size.x / refScale(size), kReferenceHeight}; }
    // Drawable pixels (y down) to reference units (y up).
    Vec2 toRef(Vec2 p, Vec2 size) const { return toReference(p, size); }
    // The safe area in reference units of the whole window (the driving
    // controls and the notices are laid out in it at the window's scale).
    Rect safeRef(Vec2 size) const { return controlsArea(size, safe); }
    // Moves the origin to the safe area's corner. The scale stays that of the whole window, so a
    // subtraction is enough.
    Vec2 toSafeRef(Vec2 ref, Vec2 size) const {
        const Rect r = safeRef(size);
        return {ref.x - r.x, ref.y - r.y};
    }
    // SDL reports the mouse in window units, which differ from pixels on high-density displays.
    // With a 1280x720 window and a 2560x1440 drawable, (100, 50) becomes (200, 100). The window
    // must exist.
    Vec2 windowToDrawable(float x, float y) const {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        const Vec2 d = drawable();
        return {x * d.x / static_cast<float>(std::max(ww, 1)), y * d.y / static_cast<float>(std::max(wh, 1))};
    }

    // ---- framebuffers --------------------------------------------------------
    void releaseTargets() {
        // Needs the GL context to be current. Names are zeroed afterwards, so a second call
        // deletes nothing.
        if (msFbo) gl::DeleteFramebuffers(1, &msFbo);
        if (fbo) gl::DeleteFramebuffers(1, &fbo);
        GLuint rbs[] = {msColor, msDepth, color, depth};
        for (GLuint rb : rbs)
            if (rb) gl::DeleteRenderbuffers(1, &rb);
        msFbo = msColor = msDepth = fbo = color = depth = 0;
        fboW = fboH = 0;
    }

    bool ensureTargets(int w, int h) {
        // Called for each GPU frame, so an unchanged size keeps the existing buffers. Any other
        // size rebuilds them all.
        if (w == fboW && h == fboH && fbo) return true;
        releaseTargets();
        // Makes a renderbuffer and leaves it bound. A sample count `n` of 0 or 1 gives plain
        // storage.
        auto renderbuffer = [](GLenum format, int n, int width, int height) {
            GLuint rb = 0;
            gl::GenRenderbuffers(1, &rb);
            gl::BindRenderbuffer(GL_RENDERBUFFER, rb);
            if (n > 1) gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, n, format, width, height);
            else gl::RenderbufferStorage(GL_RENDERBUFFER, format, width, height);
            return rb;
        };
        gl::GenFramebuffers(1, &fbo);
        gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
        color = renderbuffer(GL_RGBA8, 0, w, h);
        depth = renderbuffer(GL_DEPTH24_STENCIL8, 0, w, h);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Releasing also zeroes the recorded size, so the next call tries again instead of
            // taking the failed attempt for a finished one.
            releaseTargets();
            return false;
        }
        samples = 0;
        if (options.multisamples > 1) {
            GLint maxSamples = 0;
            gl::GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
            // Held to what the driver supports: a wish for 8 on a driver with a limit of 4 gives
            // 4. If the limit leaves 1 or less, no multisampled target is made.
            const int n = std::min(options.multisamples, static_cast<int>(maxSamples));
            if (n > 1) {
                gl::GenFramebuffers(1, &msFbo);
                gl::BindFramebuffer(GL_FRAMEBUFFER, msFbo);
                // Same colour format and size as the single-sampled target, as the multisample
                // resolve in present() copies one onto the other without conversion or scaling.
                msColor = renderbuffer(GL_RGBA8, n, w, h);
                msDepth = renderbuffer(GL_DEPTH24_STENCIL8, n, w, h);
                gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
                gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepth);
                if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
                    samples = n;
                } else {
                    // Multisampling is optional here. When the driver rejects the combination,
                    // `samples` stays 0 and drawing goes straight into `fbo`.
                    gl::DeleteFramebuffers(1, &msFbo);
                    gl::DeleteRenderbuffers(1, &msColor);
                    gl::DeleteRenderbuffers(1, &msDepth);
                    msFbo = msColor = msDepth = 0;
                }
            }
        }
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        // Recorded last, once the targets are usable, because the early return above trusts this
        // size.
        fboW = w;
        fboH = h;
        return true;
    }

    // ---- input -----------------------------------------------------------------
    // The window's own layers a press may land on, as they are this frame.
    TouchLayers touchLayers(const AdView& ad, Vec2 size) const {
        TouchLayers layers;
        layers.card = ad.card;
        layers.cardClose = adCloseRect(refSize(size));
        if (ad.bannerAtTop) layers.banners.push_back(bannerRect(size, true));
        if (ad.bannerAtBottom) layers.banners.push_back(bannerRect(size, false));
        // Null while not driving, so a press can't land on controls that aren't drawn.
        layers.controls = drivingView.driving ? &controls : nullptr;
        layers.safe = safe;
        return layers;
    }

    // Lays the interface out afresh, so a button that moved, vanished or got covered since the
    // last event is judged by its present place. `p` is in drawable pixels, y down.
    engine::Button* buttonUnder(engine::Engine& e, Vec2 p) {
        const UiFrame frame = layoutInterface(e, drawable(), safe);
        return buttonAt(frame, p);
    }

    // Null for an unknown id. The result points into the vector, so adding or erasing a pointer
    // makes it stale.
    Pointer* pointer(std::int64_t id) {
        for (auto& p : pointers)
            if (p.id == id) return &p;
        return nullptr;
    }

    // The close control of the ad card and the banner's strip, in reference units.
    Rect adCardRect(Vec2 ref) const { return {ref.x / 2 - 400, 110, 800, 500}; }
    Rect adCloseRect(Vec2 ref) const {
        const Rect c = adCardRect(ref);
        // With a reference width of 1280 the card spans x 240 to 1040 and y 110 to 610. The
        // control then starts at (970, 540) and ends at (1026, 596), 14 units inside the card's
        // top right corner.
        return {c.x + c.width - 70, c.y + c.height - 70, 56, 56};
    }
    // A banner's strip in reference units of the whole window.
    Rect bannerRect(Vec2 size, bool top) const {
        const float s = refScale(size);
        // Placed from the cut-outs rather than from `safe`, which already leaves room for the
        // banners and would push the strip inwards a second time.
        const Rect b = bannerStrip(size, top, cutouts);
        return {b.x / s, b.y / s, b.width / s, b.height / s};
    }

    // What the ads show this frame, as the player sees it: a card waiting
    // behind a panel is not up yet.
    AdView shownAd() const {
        AdView ad = owner.ads_ ? owner.ads_() : AdView{};
        // A banner that names no edge gets one from bannerTop. The conditional picks which of the
        // two flags the assignment sets.
        if (ad.banner && !ad.bannerAtTop && !ad.bannerAtBottom) (ad.bannerTop ? ad.bannerAtTop : ad.bannerAtBottom) = true;
        if (cardHeld) ad.card = false;
        return ad;
    }

    // Whether a panel can be seen: alive, active, and with no zero x or y scale on itself or any
    // parent. A zero scale anywhere up the chain flattens the panel, though it still counts as
    // active.
    static bool onScreen(const engine::GameObject* o) {
        if (!o || o->destroyPending() || !o->activeInHierarchy()) return false;
        for (const engine::GameObject* p = o; p; p = p->parent()) {
            const auto& s = p->transform().localScale();
            if (s.x == 0.0f || s.y == 0.0f) return false;
        }
        return true;
    }

    // How long each hold panel has been on screen; whether the card waits.
    void updateHold(double dt) {
        // The list is rebuilt each frame from the panels now visible. One that disappears for a
        // frame is dropped, and its time starts from zero when it comes back.
        std::vector<std::pair<const engine::GameObject*, double>> now;
        if (owner.holdPanels_)
            for (const engine::GameObject* panel : owner.holdPanels_()) {
                if (!onScreen(panel)) continue;
                double shown = 0;
                for (const auto& [o, t] : holdShown)
                    if (o == panel) shown = t;
                now.emplace_back(panel, shown + dt);
            }
        holdShown = std::move(now);
        cardHeld = false;
        // Asks the owner directly, because shownAd() applies cardHeld, the very value being worked
        // out here.
        const AdView ad = owner.ads_ ? owner.ads_() : AdView{};
        if (!ad.card) return;
        // One panel below the limit is enough to hold the card. With holdSeconds_ at 2, a panel
        // seen for 1.5 seconds holds it and one seen for 2 no longer does.
        for (const auto& [o, t] : holdShown)
            if (t < owner.holdSeconds_) cardHeld = true;
    }

    // Non-lasting notices go after a few seconds of real time.
    static constexpr double kNoticeSeconds = 5.0;
    void updateNotices(engine::Engine& e, double dt) {
        std::vector<std::pair<unsigned, double>> ages;
        std::vector<std::string> expired;
        for (const auto& n : e.app().notices()) {
            if (n.lasting) continue;
            // A serial not seen before starts at zero, so a notice raised again under a new serial
            // gets its full time.
            double age = 0;
            for (const auto& [serial, a] : noticeAges)
                if (serial == n.serial) age = a + dt;
            if (age >= kNoticeSeconds) expired.push_back(n.key);
            else ages.emplace_back(n.serial, age);
        }
        // Serials that are gone from the app's notices are not carried over, which keeps this list
        // from growing.
        noticeAges = std::move(ages);
        // Cleared after the walk above has finished, so no notice is removed from under that loop.
        for (const auto& key : expired) e.app().clearNotice(key);
    }

    // Applies one pointer event: the press picks a target, moves feed the driving controls, and
    // the release acts if it still fits the press.
    void handle(engine::Engine& e, const PointerEvent& ev) {
        const Vec2 size = drawable();
        const Vec2 ref = toRef(ev.pos, size);
        const Vec2 controlsAt = toSafeRef(ref, size);
        const AdView ad = shownAd();
        switch (ev.kind) {
        case PointerEvent::Down: {
            Pointer p;
            p.id = ev.id;
            p.pos = ev.pos;
            // Laid out anew for each press, since an earlier event in the same batch may have
            // pressed a button that changed the interface.
            const TouchRoute route = routeTouch(layoutInterface(e, size, safe), touchLayers(ad, size), ev.pos);
            switch (route.target) {
            case TouchRoute::Target::CardClose: p.onAdClose = true; break;
            case TouchRoute::Target::Button: p.button = route.button->weak_from_this(); break;
            // Keeps the answer of press(), so a pointer the controls turned down sends them no
            // moves or release.
            case TouchRoute::Target::Controls: p.onControls = controls.press(ev.id, route.controlsPoint); break;
            case TouchRoute::Target::Banner:
            case TouchRoute::Target::Nothing: break;
            }
            // A second press with an id already in the list replaces the old entry. Two entries
            // with one id would leave the later one stuck after the release.
            if (Pointer* old = pointer(ev.id)) *old = p;
            else pointers.push_back(p);
            break;
        }
        case PointerEvent::Move:
            // A move or release whose press isn't in the list is ignored. The stored position is
            // also what drawPicture() uses to show a button as held.
            if (Pointer* p = pointer(ev.id)) {
                p->pos = ev.pos;
                if (p->onControls) controls.move(ev.id, controlsAt);
            }
            break;
        case PointerEvent::Up: {
            Pointer* p = pointer(ev.id);
            if (!p) break;
            // Copied before the erase, which invalidates `p`.
            const Pointer done = *p;
            pointers.erase(pointers.begin() + (p - pointers.data()));
            if (done.onControls) controls.release(ev.id);
            // The press must have begun on the close control and must end on it while the card is
            // still up. Sliding off before letting go cancels it.
            if (done.onAdClose && ad.card && rectContains(adCloseRect(refSize(size)), ref) && owner.closeAd_)
                owner.closeAd_();
            if (auto c = done.button.lock()) {
                // The cast holds because the press stores nothing but buttons in this pointer.
                auto* b = static_cast<engine::Button*>(c.get());
                // Buttons act on release, and only when the same button is still on top under the
                // pointer. The releases queued on focus loss lie at -1e6, far outside the window,
                // so they end the hold without pressing anything.
                if (!ad.card && buttonUnder(e, ev.pos) == b && b->canBePressed()) b->press();
            }
            break;
        }
        }
    }

    // Adds up the keyboard, the gamepad and the on-screen controls into one driving input.
    // Opposite keys cancel each other out, and keys held while another window has the focus are
    // ignored.
    engine::DriveInput localDrive(float dt) {
        engine::DriveInput d;
        int keySteer = 0; // keys and a gamepad's direction buttons: eased in and out
        const Uint8* k = SDL_GetKeyboardState(nullptr);
        if (window && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS)) {
            if (k[SDL_SCANCODE_UP] || k[SDL_SCANCODE_W]) d.throttle += 1;
            if (k[SDL_SCANCODE_DOWN] || k[SDL_SCANCODE_S]) d.throttle -= 1;
            if (k[SDL_SCANCODE_LEFT] || k[SDL_SCANCODE_A]) keySteer -= 1;
            if (k[SDL_SCANCODE_RIGHT] || k[SDL_SCANCODE_D]) keySteer += 1;
            if (k[SDL_SCANCODE_SPACE]) {
                d.brake = 1;
                d.handbrake = true;
            }
        }
        if (pad) {
            // The stick is analog and steers directly, while the direction buttons join the keys
            // below and get eased.
            d.steer += axis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
            if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) keySteer -= 1;
            if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) keySteer += 1;
            d.throttle += axis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
            d.throttle -= axis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
            if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A)) {
                d.brake = 1;
                d.handbrake = true;
            }
        }
        // Called every frame, also with 0, so the steering can ease back after the keys are let
        // go. Left on both the keyboard and the pad sums to -2 and is held to -1.
        d.steer += keySteering.update(std::clamp(keySteer, -1, 1), drivingView.speedKmh, dt);
        if (drivingView.driving) {
            const engine::DriveInput on = controls.drive();
            d.throttle += on.throttle;
            d.steer += on.steer;
        }
        // Several devices may push the same way: a held key plus a full trigger makes 2, which
        // becomes 1.
        d.throttle = std::clamp(d.throttle, -1.0f, 1.0f);
        d.steer = std::clamp(d.steer, -1.0f, 1.0f);
        return d;
    }

    // The order matters: hold times decide whether the ad card shows, that state gives the safe
    // area, and the safe area places the controls and buttons that the queued events are tested
    // against.
    void inputPhase(engine::Engine& e) {
        frameStart = Clock::now();
        // Measured from the start of one input phase to the next, so the first frame has nothing
        // to compare with.
        if (haveLastFrame)
            times.frameMs = std::chrono::duration<double, std::milli>(frameStart - lastFrameStart).count();
        lastFrameStart = frameStart;
        haveLastFrame = true;

        const DrivingView view = owner.driving_ ? owner.driving_() : DrivingView{};
        if (view.mode != controls.mode()) controls.setMode(view.mode);
        // Compares with last frame's view before it is overwritten. Leaving the drive lets go of
        // every control, so none is still held when driving starts again.
        if (!view.driving && drivingView.driving) controls.releaseAll();
        drivingView = view;
        // Unscaled time, so panels and notices keep ageing while the game's own time is slowed or
        // stopped.
        const double dt = e.time().unscaledDeltaTime;
        updateHold(dt);
        updateNotices(e, dt);
        {
            const AdView ad = shownAd();
            safe = safeAreaFor(drawable(), ad.bannerAtTop, ad.bannerAtBottom, cutouts);
        }
        const Rect area = safeRef(drawable());
        controls.layout({area.width, area.height});

        // Taken out before handling, so an event queued by a button's action waits for the next
        // input phase.
        auto events = std::move(queue);
        queue.clear();
        for (const auto& ev : events) handle(e, ev);
        controls.update(static_cast<float>(e.time().unscaledDeltaTime));

        // Driving input goes to the engine while something is held, and once
        // more when it is let go; a script's or a bot's input stays otherwise.
        const engine::DriveInput d = localDrive(static_cast<float>(e.time().unscaledDeltaTime));
        const bool active = d != engine::DriveInput{};
        if (active || driveWasActive) e.input().setDrive(d);
        driveWasActive = active;

        if (focusLostPending) {
            // Cleared even when the owner isn't told, so a loss of focus in a menu isn't reported
            // later when a drive begins.
            focusLostPending = false;
            if ((drivingView.driving || drivingView.pausable) && owner.focusLost_) owner.focusLost_();
        }
    }

    // ---- drawing ---------------------------------------------------------------
    void drawRadar(engine::Engine& e, const RadarView& r, Vec2 size, float s) {
        const Vec2 ref = refSize(size);
        const float radius = r.radius > 10 ? r.radius : 95;
        // A negative centre asks for the default place in the top right corner, 24 units from both
        // edges. With a reference width of 1280 and the default radius of 95, x is 1280 - 95 - 24
        // = 1161.
        const Vec2 c = r.centre.x >= 0 && r.centre.y >= 0 ? r.centre : Vec2{ref.x - radius - 24, ref.y - radius - 24};
        const float range = r.range > 1 ? r.range : 100;
        // Both halves run when the game changes: the kept map shows another world and has to be
        // drawn anew.
        if (radarOf != &e) radarMap.invalidate(), radarOf = &e;
        RadarMapRequest want;
        want.player = r.playerPosition;
        want.range = range;
        // The disc's diameter in real pixels: a radius of 95 units at scale 1.5 gives 285.
        want.discPixels = static_cast<int>(std::lround(radius * 2 * s));
        want.frame = e.time().frameCount;
        want.scene = static_cast<std::uint64_t>(e.sceneHandle());
        const RadarMapSchedule::Work work = radarMap.plan(want);
        if (work.any()) {
            ui.end(); // what is batched goes to the window, not the map
            // The map chooses which bands need drawing, and this draws each one through a view
            // from above, using the same scene renderer as the main picture.
            radarMap.draw(work, [&](const RadarMap::Band& band) {
                ViewSetup setup;
                setup.aspect = band.aspect;
                setup.topDown = true;
                setup.topDownCentre = band.centre;
                setup.topDownRange = band.halfHeight;
                setup.topDownShift = band.north;
                collectScene(e, setup, radarList);
                scene.draw(radarList, textures, false);
            });
            // The scene renderer has used its own GL state meanwhile, so the interface batch
            // starts over. The transform is set right after this for either path.
            ui.begin(size);
        }
        ui.setTransform(Affine2::scale(s, s));
        RadarDisc disc;
        if (radarMap.texture()) {
            disc.map = radarMap.texture();
            disc.toMap = radarMap.discToMap(c, radius, r.playerPosition, range, r.heading);
        }
        disc.vehicles = radarMarks(r, c, radius, range);
        drawRadarDisc(ui, r, c, radius, disc);
    }

    // The vehicles on the disc (the player's own is the arrow), in its units.
    std::vector<RadarMark> radarMarks(const RadarView& r, Vec2 c, float radius, float range) const {
        std::vector<RadarMark> marks;
        const float h = r.heading * engine::kDeg2Rad;
        // Axes of the disc in the world's ground plane. At heading 0 up is +z, and at heading 90
        // up is +x.
        const engine::Vec3 up{std::sin(h), 0, std::cos(h)}, right{std::cos(h), 0, -std::sin(h)};
        const float k = radius / range; // units per metre
        for (const VehicleMark& v : list.vehicles) {
            if (v.object == r.player) continue;
            const engine::Vec3 d = v.position - r.playerPosition;
            RadarMark m;
            // At heading 90 with radius 95 and range 100, k is 0.95, so a car 50 metres along +x
            // lands 47.5 units above the centre. Height differences drop out, as both axes have y
            // at 0. Cars past the range aren't filtered here, and their centre falls outside the
            // radius.
            m.centre = {c.x + engine::dot(d, right) * k, c.y + engine::dot(d, up) * k};
            m.forward = {engine::dot(v.forward, right), engine::dot(v.forward, up)};
            m.width = v.width * k, m.length = v.length * k;
            m.color = v.color;
            marks.push_back(m);
        }
        return marks;
    }

    // An ad's picture, from the game's textures (0 when there is none).
    GLuint adPicture(engine::Engine& e, const std::string& name) {
        if (name.empty()) return 0;
        const auto t = e.resources().texture(name);
        // A texture without a size counts as no picture, just like an unknown name.
        return t && t->width > 0 && t->height > 0 ? textures.get(t) : 0;
    }

    void drawAds(engine::Engine& e, const AdView& ad, Vec2 size) {
        const Vec2 ref = refSize(size);
        // The card takes the place of the banners: when it is up, they are not drawn.
        if (!ad.card) {
            if (!ad.bannerAtTop && !ad.bannerAtBottom) return;
            const GLuint pic = adPicture(e, ad.bannerAd.picture);
            if (ad.bannerAtTop) drawBanner(ui, ad, bannerRect(size, true), true, pic);
            if (ad.bannerAtBottom) drawBanner(ui, ad, bannerRect(size, false), false, pic);
            return;
        }
        const Rect close = adCloseRect(ref);
        drawAdCard(ui, ad, ref, adCardRect(ref), close, mouseInside && rectContains(close, toRef(mouse, drawable())),
                   adPicture(e, ad.cardAd.picture));
    }

    // Draws the whole picture, 3D pass and interface, into `target` (0: the
    // window's back buffer) of `w` x `h` pixels.
    void drawPicture(engine::Engine& e, GLuint target, int w, int h) {
        const Vec2 size{static_cast<float>(w), static_cast<float>(h)};
        // Rounded, and at least one pixel. 1280x720 at a scale of 0.6 gives 768x432.
        const int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * scale)));
        const int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * scale)));
        // When the smaller target can't be made, the 3D pass falls back to full size straight into
        // `target`.
        const bool scaled = software && (sw < w || sh < h) && sceneTarget.ensure(sw, sh);
        gl::BindFramebuffer(GL_FRAMEBUFFER, scaled ? sceneTarget.framebuffer() : target);
        gl::Viewport(0, 0, scaled ? sw : w, scaled ? sh : h);
        // glClear leaves the depth buffer alone while depth writes are off, so they are turned on
        // whatever earlier drawing left behind.
        gl::DepthMask(GL_TRUE);
        ViewSetup setup;
        setup.aspect = size.x / size.y;
        setup.blobShadow = owner.blobShadow_;
        setup.minScreenRadius = minScreenRadius();
        setup.coarseRadius = coarseRadius();
        setup.meshLod1Radius = meshLod1Radius();
        setup.lightsPerInstance = lightsPerInstance();
        scene.setFast(options.quality == RenderQuality::Low);
        setup.shadowMap = options.quality != RenderQuality::Low && scene.shadowsAvailable() && sunShadows;
        // Has to come before the clear, since the camera's background colour is found while
        // collecting. The list is also read later for the radar's cars and the statistics.
        collectScene(e, setup, list);
        const Color clear = list.hasCamera ? list.clearColor : Color{0.05f, 0.05f, 0.06f, 1};
        gl::ClearColor(clear.r, clear.g, clear.b, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.draw(list, textures, true);
        if (scaled) {
            // Back to the full-size target and viewport before anything else, as the interface is
            // laid out in its pixels.
            gl::BindFramebuffer(GL_FRAMEBUFFER, target);
            gl::Viewport(0, 0, w, h);
            sceneTarget.drawScaledUp(w, h);
        }
        // A software rasterizer starts on what is queued while the interface
        // and the radar are still being submitted.
        if (software) gl::Flush();
        // The interface, with hover and press feedback.
        const UiFrame frame = layoutInterface(e, size, safe);
        ButtonFeedback fb;
        const AdView ad = shownAd();
        // Under the ad card no button looks hovered or held, matching handle(), which presses none
        // then.
        if (!ad.card) {
            if (mouseInside) fb.hovered = buttonAt(frame, mouse);
            for (const auto& p : pointers)
                if (auto c = p.button.lock()) {
                    auto* b = static_cast<engine::Button*>(c.get());
                    // The held look goes away while the pointer is off the button and returns when
                    // it slides back. With several pointers down, the last match wins.
                    if (buttonAt(frame, p.pos) == b) fb.pressed = b;
                }
        }
        ui.begin(size);
        // The radar and the pedals lie on the game's interface, under a fade
        // or a panel's backdrop that covers the whole window.
        const std::size_t cover = firstOverlay(frame);
        ui.drawFrame(frame, fb, textures, 0, cover);

        const float s = refScale(size);
        const Vec2 ref = refSize(size);
        if (owner.radar_) {
            const RadarView r = owner.radar_();
            if (r.show) drawRadar(e, r, size, s);
        }
        const Rect area = safeRef(size);
        ui.setTransform(Affine2::scale(s, s) * Affine2::translate(area.x, area.y));
        if (drivingView.driving) drawDriveControls(ui, controls);
        ui.setTransform({});
        // The rest of the interface, from the first overlay on, goes over the radar and the
        // driving controls. Notices, ads and the frame times follow, so they stay visible above
        // it.
        ui.drawFrame(frame, fb, textures, cover, frame.elements.size());
        ui.setTransform(Affine2::scale(s, s));
        drawNotices(ui, e.app().notices(), safeRef(size));
        drawAds(e, ad, size);
        if (overlay) drawFrameTimes(ui, times, ref);
        ui.end();
    }

    // Draws and shows one frame, and does nothing without a window. On a software rasterizer the
    // picture goes to the back buffer directly, otherwise through the offscreen targets.
    void present(engine::Engine& e) {
        if (!window) return;
        const auto start = Clock::now();
        const Vec2 size = drawable();
        const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
        // A running count that the GL wrappers share. It is reset here and read once the picture
        // is done.
        gl::drawCalls = 0;
        shown = &e;
        // A software rasterizer draws straight into the back buffer (a copy
        // of the whole picture costs it milliseconds); a screenshot draws the
        // frame again offscreen. A GPU draws offscreen, multisampled.
        if (software) {
            drawPicture(e, 0, w, h);
        } else {
            // Without targets the frame is skipped before the swap, so `drawn` and the statistics
            // keep their earlier values.
            if (!ensureTargets(w, h)) return;
            drawPicture(e, samples ? msFbo : fbo, w, h);
            if (samples) {
                gl::BindFramebuffer(GL_READ_FRAMEBUFFER, msFbo);
                gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
                // Resolves the samples into `fbo`. A multisampled copy needs equal rectangles, so
                // the copy to the window is a separate step, and screenshot() can read `fbo`
                // afterwards.
                gl::BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            }
            gl::BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
            gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            gl::BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        drawn = true;
        // Runs after drawing, so a new scale or shadow setting takes effect with the next frame.
        adaptScale();
        times.drawCalls = gl::drawCalls;
        times.renderers = list.stats.renderers;
        times.culled = list.stats.culled;
        times.lights = list.stats.lights;
        if (e.time().frameCount % 120 == 0) {
            // Clearing out unused resources is spread over time: once every 120 frames, about two
            // seconds at 60 a second.
            textures.collect();
            scene.collect(); // meshes that went with their scene
        }
        SDL_GL_SwapWindow(window);
        // Includes the time the swap blocks, which with vsync covers the wait for the display.
        times.drawMs = msSince(start);
        // From the start of the input phase to the start of drawing. With 5 ms here and 0.002
        // seconds of physics, physics shows 2 ms and logic 3.
        const double engineMs = std::chrono::duration<double, std::milli>(start - frameStart).count();
        if (owner.physicsTime_) {
            times.physicsMs = owner.physicsTime_() * 1000.0;
            times.logicMs = std::max(0.0, engineMs - times.physicsMs);
        } else {
            // A negative value marks that no physics time is available, and logic then gets the
            // whole span.
            times.physicsMs = -1;
            times.logicMs = engineMs;
        }
    }
};

WindowBackend::WindowBackend() : impl_(std::make_unique<Impl>(*this)) {}

WindowBackend::~WindowBackend() {
    // Detaching comes first: it takes the hooks out and puts back the recording audio while the
    // window still exists.
    detach();
    close();
}

bool WindowBackend::isOpen() const { return impl_->window != nullptr; }

bool WindowBackend::open(const WindowOptions& options, std::string& error) {
    // Opening again replaces the earlier window. A failure further down also goes through close(),
    // which copes with a half-finished start because it checks each piece.
    close();
    Impl& m = *impl_;
    m.options = options;
    // Keeps SDL from turning touches into mouse events and the reverse, so a tap isn't handled
    // twice. This and the next hints are set before the video subsystem starts.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Makes Android's back button arrive as SDLK_AC_BACK, which pumpEvents() treats like Escape.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start the window system: ") + SDL_GetError();
        return false;
    }
    m.sdlVideo = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        engine::log().info(std::string("Window: no game controllers: ") + SDL_GetError());

#ifdef __EMSCRIPTEN__
    // In the browser: WebGL2, which is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    // GL attributes have to be set before the window is created, because its pixel format is
    // chosen from them.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Odd sizes are pulled into range: a width of 0 opens 160 pixels wide.
    const int w = std::clamp(options.width, 160, 7680), h = std::clamp(options.height, 120, 4320);
    m.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!m.window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        close();
        return false;
    }
    m.context = SDL_GL_CreateContext(m.window);
    if (!m.context) {
        error = std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError();
        close();
        return false;
    }
    // Stops at the first failure with its reason in `error`. The functions must be loaded before
    // the renderers can create their objects.
    if (!gl::load(error) || !m.scene.init(error) || !m.ui.init(error) || !m.sceneTarget.init(error)) {
        error = "OpenGL: " + error;
        close();
        return false;
    }
    m.vsync = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    const char* renderer = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
    std::string rendererName = renderer ? renderer : "?";
#ifdef __EMSCRIPTEN__
    char unmasked[256] = {};
    if (convoyUnmaskedRenderer(unmasked, sizeof unmasked) && unmasked[0]) rendererName = unmasked;
#endif
    // A software rasterizer pays for every sample on the processor: edges
    // stay hard there, and the frame comes about a fifth sooner.
    const bool software = rendererName.find("llvmpipe") != std::string::npos ||
                          rendererName.find("softpipe") != std::string::npos ||
                          rendererName.find("SwiftShader") != std::string::npos ||
                          rendererName.find("swrast") != std::string::npos;
    // Changes the stored options and not the caller's, so ensureTargets() makes no multisampled
    // target for screenshots either.
    if (software && m.options.multisamples > 1) m.options.multisamples = 0;
    m.software = software;
    m.scene.setSoftwareRasterizer(software);
    // Must follow the assignment of m.software, which picks the starting scale.
    m.resetScale();
    engine::log().info(std::string("Window: ") + std::to_string(w) + "x" + std::to_string(h) + ", OpenGL on " +
                       rendererName + (m.vsync ? ", vsync" : "") + (software ? ", no multisampling" : ""));
    for (int i = 0; i < SDL_NumJoysticks() && !m.pad; ++i)
        if (SDL_IsGameController(i)) {
            m.pad = SDL_GameControllerOpen(i);
            // Opening goes by device index, but SDL reports a removal by instance id, so the id is
            // noted now.
            if (m.pad) m.padId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(m.pad));
        }
    m.drawn = false;
    return true;
}

void WindowBackend::close() {
    Impl& m = *impl_;
    // The GL objects are released while their context still exists, then the context goes, then
    // the window. Without a context there is nothing to release.
    if (m.context) {
        m.textures.release();
        m.ui.release();
        m.scene.release();
        m.releaseTargets();
        m.sceneTarget.release();
        m.radarMap.release();
        SDL_GL_DeleteContext(m.context);
        m.context = nullptr;
    }
    if (m.pad) SDL_GameControllerClose(m.pad);
    m.pad = nullptr;
    if (m.window) SDL_DestroyWindow(m.window);
    m.window = nullptr;
    if (m.sdlVideo) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        m.sdlVideo = false;
    }
    m.drawn = false;
    m.shown = nullptr;
}

void WindowBackend::attach(engine::Engine& e) {
    Impl& m = *impl_;
    // Attaching the same engine again changes nothing, so runLoop() can call this freely. Another
    // engine replaces the current one.
    if (m.engine == &e) return;
    detach();
    m.engine = &e;
    // The hooks keep a reference to the engine and to this object, so both must stay in place
    // until detach() removes them.
    m.hooks.push_back(e.addPhaseHook(engine::FramePhase::Input, [this, &e] { impl_->inputPhase(e); }, "window input"));
    m.hooks.push_back(e.addPhaseHook(engine::FramePhase::Present, [this, &e] {
        impl_->present(e);
        if (impl_->audio) impl_->audio->update();
    }, "window drawing and audio"));
    if (m.options.audio) {
        std::string why;
        // Sound is optional: a null result leaves the reason in `why`, and the game goes on with
        // the engine's own backend.
        m.audio = MixerAudio::open(e, why);
        if (m.audio) {
            engine::setAudioBackend(e, m.audio);
            e.log().info("Window: sound through the default audio device");
        } else {
            e.log().info("Window: no sound (" + why + "); sound calls are recorded");
        }
    }
}

void WindowBackend::detach() {
    Impl& m = *impl_;
    if (!m.engine) return;
    for (int id : m.hooks) m.engine->removePhaseHook(id);
    m.hooks.clear();
    if (m.audio) {
        // Back to the recording backend before the device goes away.
        engine::setAudioBackend(*m.engine, std::make_shared<engine::HeadlessAudio>(*m.engine));
        m.audio.reset();
    }
    m.engine = nullptr;
    m.shown = nullptr;
}

bool WindowBackend::pumpEvents() {
    Impl& m = *impl_;
    if (!m.window) return false;
    bool running = true;
    // Before attach(), key and focus events go to the current engine, if there is one.
    engine::Engine* e = m.engine ? m.engine : engine::Engine::current();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
        // The rest of the events are still handled before false is returned.
        case SDL_QUIT: running = false; break;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
                if (e) e->app().setFocused(false);
                if (!m.focusLostReported) {
                    m.focusLostReported = true;
                    m.focusLostPending = true;
                    if (m.audio) m.audio->setPaused(true);
                }
                // Nothing stays held while the window is away.
                for (const auto& p : m.pointers) m.queue.push_back({PointerEvent::Up, p.id, {-1e6f, -1e6f}});
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
                if (e) e->app().setFocused(true);
                if (m.focusLostReported && m.audio) m.audio->setPaused(false);
                // Arms the report again for the next loss of focus.
                m.focusLostReported = false;
                break;
            case SDL_WINDOWEVENT_LEAVE: m.mouseInside = false; break;
            case SDL_WINDOWEVENT_ENTER: m.mouseInside = true; break;
            default: break;
            }
            break;
        case SDL_KEYDOWN:
            // The system's key repeat is dropped, so holding Escape goes back once.
            if (ev.key.repeat) break;
            if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK) {
                if (e) e->input().pressBack();
            } else if (ev.key.keysym.sym == SDLK_r) {
                if (e) e->input().pressReset();
            } else if (const auto nav = navKeyOf(ev.key.keysym.sym)) {
                if (e) e->input().pressNav(*nav);
            } else if (ev.key.keysym.sym == SDLK_F3) {
                m.overlay = !m.overlay;
            }
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
            m.mouse = m.windowToDrawable(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
            m.mouseInside = true;
            // Moves matter while the mouse button is down. Hovering reads m.mouse directly and
            // needs no event.
            if (m.pointer(kMousePointer)) m.queue.push_back({PointerEvent::Move, kMousePointer, m.mouse});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
            m.mouse = m.windowToDrawable(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
            // A release without a matching press may be queued too, and handle() ignores it.
            m.queue.push_back({ev.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Down : PointerEvent::Up, kMousePointer, m.mouse});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            const Vec2 d = m.drawable();
            // SDL gives finger positions as fractions of the window: (0.5, 0.25) on a 1920x1080
            // drawable is (960, 270).
            const Vec2 p{ev.tfinger.x * d.x, ev.tfinger.y * d.y};
            const auto kind = ev.type == SDL_FINGERDOWN ? PointerEvent::Down
                                                         : (ev.type == SDL_FINGERUP ? PointerEvent::Up : PointerEvent::Move);
            // Finger ids are small numbers; keep them apart from the mouse's.
            m.queue.push_back({kind, static_cast<std::int64_t>(ev.tfinger.fingerId) + 1, p});
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (!m.pad && SDL_IsGameController(ev.cdevice.which)) {
                // For an added device `which` is the device index, while in the removal event
                // below it is the instance id. A pad already in use keeps its place.
                m.pad = SDL_GameControllerOpen(ev.cdevice.which);
                if (m.pad) m.padId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(m.pad));
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (m.pad && ev.cdevice.which == m.padId) {
                SDL_GameControllerClose(m.pad);
                m.pad = nullptr;
                m.padId = -1;
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if ((ev.cbutton.button == SDL_CONTROLLER_BUTTON_B || ev.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) && e)
                e->input().pressBack();
            break;
        default: break;
        }
    }
    return running;
}

void WindowBackend::present(engine::Engine& e) { impl_->present(e); }

// Runs both phases directly, for drawing without the engine's frame. An attached engine already
// runs them through its hooks.
void WindowBackend::drawFrame(engine::Engine& e) {
    impl_->inputPhase(e);
    impl_->present(e);
}

bool WindowBackend::screenshot(const std::filesystem::path& png, std::string& error) {
    Impl& m = *impl_;
    // A GPU needs the resolved target of an earlier frame. A software rasterizer has none, so
    // there `drawn` is enough.
    if (!m.window || !m.drawn || (!m.software && !m.fbo)) {
        error = "nothing has been drawn yet";
        return false;
    }
    if (m.software) {
        // The shown frame went to the back buffer, which the swap gave away:
        // the same moment is drawn again offscreen.
        const Vec2 size = m.drawable();
        const int dw = static_cast<int>(size.x), dh = static_cast<int>(size.y);
        if (!m.shown || !m.ensureTargets(dw, dh)) {
            error = "the picture cannot be drawn offscreen";
            return false;
        }
        m.drawPicture(*m.shown, m.fbo, dw, dh);
    }
    // The size of the targets and not of the window, which may have been resized since the last
    // frame.
    const int w = m.fboW, h = m.fboH;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, m.fbo);
    gl::ReadBuffer(GL_COLOR_ATTACHMENT0);
    // Rows are packed without padding, as the row arithmetic below expects.
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // OpenGL's rows run bottom to top.
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    // Row 0 of the result comes from the last row read: at a height of 720 that is row 719.
    std::vector<std::uint8_t> flipped(px.size());
    for (int y = 0; y < h; ++y)
        std::copy_n(px.data() + static_cast<std::size_t>(h - 1 - y) * row, row, flipped.data() + static_cast<std::size_t>(y) * row);
    // Blending leaves varied alpha values in the target, which would make the PNG partly
    // see-through.
    for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    return writePng(png, w, h, flipped, error);
}

// Returns 1 when no window is open. Otherwise it runs until the window is asked to close, tells
// the engine to quit and returns 0.
int WindowBackend::runLoop(engine::Engine& e) {
    if (!isOpen()) return 1;
    attach(e);
    Impl& m = *impl_;
    auto last = Clock::now();
    while (pumpEvents()) {
        const auto now = Clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        // A long pause, such as dragging the window for 3 seconds, counts as 0.1 seconds, so the
        // game doesn't leap ahead.
        dt = std::clamp(dt, 0.0, 0.1);
        e.frame(dt);
        if (!m.vsync) {
            // No vsync (or it was refused): hold about 60 frames a second.
            const double spent = std::chrono::duration<double>(Clock::now() - now).count();
            // The wait is cut to whole milliseconds: after 4 ms of work, 12.67 becomes 12.
            if (spent < 1.0 / 60) SDL_Delay(static_cast<Uint32>((1.0 / 60 - spent) * 1000));
        }
    }
    e.quit();
    return 0;
}

// Takes effect at the next input phase, which recomputes the safe area.
void WindowBackend::setDisplayCutouts(const SafeArea& cutouts) { impl_->cutouts = cutouts; }
SafeArea WindowBackend::safeArea() const { return impl_->safe; }
UiFrame WindowBackend::interfaceLayout(const engine::Engine& e) const {
    // Uses the safe area of the last input phase, the same one that hit tests and drawing use.
    return layoutInterface(e, impl_->drawable(), impl_->safe);
}
void WindowBackend::setQuality(RenderQuality q) {
    impl_->options.quality = q;
    // The scale restarts at the new quality's default, since the old value may lie outside its
    // limits. The detail settings are read from the options on each frame and need no further
    // step.
    impl_->resetScale();
}
RenderQuality WindowBackend::quality() const { return impl_->options.quality; }
float WindowBackend::sceneScale() const { return impl_->scale; }

void WindowBackend::setOverlayShown(bool shown) { impl_->overlay = shown; }
bool WindowBackend::overlayShown() const { return impl_->overlay; }
const FrameTimes& WindowBackend::frameTimes() const { return impl_->times; }
engine::Vec2 WindowBackend::drawableSize() const { return impl_->drawable(); }

} // namespace backend
