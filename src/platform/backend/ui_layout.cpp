/*
 * Turns the engine's canvases and object trees into one flat list of elements placed in window
 * pixels, and answers pointer queries on that list. layoutInterface picks the outermost canvases,
 * sorts them, takes scale and origin from canvasScaling and lets a Walker descend each tree,
 * multiplying an object's own map onto its parent's. Parents are appended before their children,
 * so list order is drawing order: firstOverlay searches it from the front, buttonAt from the back.
 * The frame holds raw pointers into the engine's objects and must not outlive them.
 */
#include "platform/backend/ui_layout.h"

#include <algorithm>
#include <cmath>

namespace backend {

using engine::Rect;
using engine::Vec2;

// A positive angle turns counter-clockwise with y up: 90 degrees gives a = 0, b = 1, c = -1, d = 0
// up to rounding, so (1, 0) goes to (0, 1).
Affine2 Affine2::rotate(float degrees) {
    const float r = degrees * engine::kDeg2Rad;
    const float cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
}

// The order matters: translate(10, 0) * scale(2, 2) sends (3, 0) to (16, 0), while scale(2, 2) *
// translate(10, 0) sends it to (26, 0).
Affine2 Affine2::operator*(const Affine2& o) const {
    Affine2 m;
    m.a = a * o.a + c * o.b;
    m.b = b * o.a + d * o.b;
    m.c = a * o.c + c * o.d;
    m.d = b * o.c + d * o.d;
    m.tx = a * o.tx + c * o.ty + tx;
    m.ty = b * o.tx + d * o.ty + ty;
    return m;
}

bool Affine2::inverse(Affine2& out) const {
    const float det = determinant();
    // A NaN determinant would pass the size comparison, hence the separate finite test. On failure
    // `out` is left untouched.
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return false;
    const float k = 1 / det;
    out.a = d * k;
    out.b = -b * k;
    out.c = -c * k;
    out.d = a * k;
    // The offset is built from the inverse entries just written, so that (tx, ty) maps back to (0,
    // 0). `out` must not be this same object, since its fields are written while ours are still
    // read.
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
}

std::array<Vec2, 4> UiElement::corners() const {
    const auto& r = rect;
    return {toWindow.apply({r.x, r.y}), toWindow.apply({r.x + r.width, r.y}),
            toWindow.apply({r.x + r.width, r.y + r.height}), toWindow.apply({r.x, r.y + r.height})};
}

// The point is taken back into canvas units, where the element is an upright rectangle however it
// is turned on screen. A map without an inverse contains no point.
bool UiElement::contains(Vec2 p) const {
    Affine2 inv;
    if (!toWindow.inverse(inv)) return false;
    const Vec2 q = inv.apply(p);
    // Width and height may be negative, so the edges are put in order first. Points on an edge
    // count as inside.
    const float x0 = std::min(rect.x, rect.x + rect.width), x1 = std::max(rect.x, rect.x + rect.width);
    const float y0 = std::min(rect.y, rect.y + rect.height), y1 = std::max(rect.y, rect.y + rect.height);
    return q.x >= x0 && q.x <= x1 && q.y >= y0 && q.y <= y1;
}

// The determinant is the area factor, so uneven scales give their geometric mean: 2 by 8 gives 4.
// The absolute value keeps mirrored elements positive.
float UiElement::pixelScale() const { return std::sqrt(std::fabs(toWindow.determinant())); }

Rect safeRect(Vec2 window, const SafeArea& safe) {
    // Insets larger than the window still leave one pixel, which keeps the scale in canvasScaling
    // above zero and its divisions defined.
    const float w = std::max(1.0f, window.x - safe.left - safe.right);
    const float h = std::max(1.0f, window.y - safe.bottom - safe.top);
    return {safe.left, safe.bottom, w, h};
}

UiCanvas canvasScaling(engine::Canvas* canvas, Vec2 windowPixels, const SafeArea& safe) {
    UiCanvas c;
    c.canvas = canvas;
    const float refH = canvas && canvas->referenceResolution.y > 0 ? canvas->referenceResolution.y : 720.0f;
    const Rect area = safeRect(windowPixels, safe);
    // With a reference height of 720, a 1920 x 1080 window and a 135 pixel bottom inset leave 945
    // pixels: the scale is 1.3125 and the canvas about 1463 x 720 units.
    c.scale = area.height / refH;
    c.size = {area.width / c.scale, refH};
    c.origin = {area.x, area.y};
    // Canvas (0, 0) is the safe area's corner, so the window begins at negative units: the same
    // 135 pixel inset puts its lower edge at about -102.9.
    c.bleed = {-area.x / c.scale, -area.y / c.scale, std::max(windowPixels.x, 1.0f) / c.scale,
               std::max(windowPixels.y, 1.0f) / c.scale};
    return c;
}

namespace {
constexpr float kBannerWidth = 728, kBannerHeight = 90, kBannerScreen = 720;
}

Rect bannerStrip(Vec2 window, bool top, const SafeArea& cutouts) {
    const Rect area = safeRect(window, cutouts);
    // The strip scales with the whole window's height, not the safe area's. At 1080 high it is
    // 1092 x 135; a narrower safe area cuts the width but not the height.
    const float s = std::max(window.y, 1.0f) / kBannerScreen;
    const float w = std::min(kBannerWidth * s, area.width), h = kBannerHeight * s;
    return {area.x + (area.width - w) / 2, top ? area.y + area.height - h : area.y, w, h};
}

SafeArea safeAreaFor(Vec2 window, bool bannerTop, bool bannerBottom, const SafeArea& cutouts) {
    SafeArea s = cutouts;
    // Both strips are measured against `cutouts`, not the growing `s`, so one banner does not
    // affect the size of the other.
    if (bannerTop) s.top += bannerStrip(window, true, cutouts).height;
    if (bannerBottom) s.bottom += bannerStrip(window, false, cutouts).height;
    return s;
}

Rect windowBounds(const UiElement& e) {
    const auto c = e.corners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {

template <class T> T* enabledComponent(const engine::GameObject& o) {
    for (auto& c : o.components())
        if (!c->destroyPending() && c->enabled())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

bool sameRect(const engine::Rect& a, const engine::Rect& b) {
    constexpr float kSlack = 0.5f; // canvas units
    return std::fabs(a.x - b.x) <= kSlack && std::fabs(a.y - b.y) <= kSlack && std::fabs(a.width - b.width) <= kSlack &&
           std::fabs(a.height - b.height) <= kSlack;
}

struct Walker {
    UiFrame& frame;
    int canvasIndex;
    Vec2 canvasSize;
    engine::Rect bleed;

    void visit(engine::GameObject& o, const engine::Rect& parentRect, const Affine2& parentToWindow,
               engine::Button* owner, bool isCanvasRoot) {
        // Leaving here skips the whole subtree, since children are reached only through this call.
        if (o.destroyPending() || !o.activeInHierarchy()) return;
        const engine::Vec3& s = o.transform().localScale();
        if (s.x == 0.0f || s.y == 0.0f) return;

        engine::Rect rect = parentRect;
        Vec2 pivot{0.5f, 0.5f};
        // A nested canvas takes the full canvas size and ignores its own RectTransform. An object
        // with neither component keeps its parent's rectangle.
        if (isCanvasRoot || o.getComponent<engine::Canvas>()) {
            rect = {0, 0, canvasSize.x, canvasSize.y};
        } else if (auto* rt = o.getComponent<engine::RectTransform>()) {
            rect = rt->rectIn(parentRect);
            pivot = rt->pivot;
        }

        Affine2 local;
        if (!isCanvasRoot) {
            // The object's own transform: an offset, a turn about z and a
            // scale, about its pivot.
            const engine::Vec3& p = o.transform().localPosition();
            // The product below works from right to left: pivot to the origin, scale, turn, then
            // back with the offset. A rectangle from x = 0 to 100 with a central pivot and scale 2
            // spans -50 to 150.
            const float px = rect.x + rect.width * pivot.x, py = rect.y + rect.height * pivot.y;
            const float turn = o.transform().localEulerAngles().z;
            local = Affine2::translate(px + p.x, py + p.y) * Affine2::rotate(turn) * Affine2::scale(s.x, s.y) *
                    Affine2::translate(-px, -py);
        }
        const Affine2 toWindow = parentToWindow * local;

        UiElement e;
        e.object = &o;
        e.canvas = canvasIndex;
        e.rect = rect;
        e.toWindow = toWindow;
        e.image = enabledComponent<engine::Image>(o);
        e.text = enabledComponent<engine::Text>(o);
        e.button = o.getComponent<engine::Button>();
        e.owner = e.button ? e.button : owner;
        // A background reaches the window's edges, under the banner and
        // round the cut-outs; what it holds stays in the safe area.
        if (e.image && !e.text && !e.button && !isCanvasRoot && sameRect(rect, {0, 0, canvasSize.x, canvasSize.y}))
            e.rect = bleed;
        if (e.image || e.text || e.button) frame.elements.push_back(e);

        // Children get the local `rect`, not e.rect, which may have been widened to the bleed. An
        // object that added no element still passes on its layout and owner.
        for (auto& child : o.children()) visit(*child, rect, toWindow, e.owner, false);
    }
};

} // namespace

UiFrame layoutInterface(const engine::Engine& engine, Vec2 windowPixels, const SafeArea& safe) {
    UiFrame frame;
    frame.window = windowPixels;

    // Outermost enabled canvases on active objects, in hierarchy order;
    // canvases nested in another are drawn as part of it.
    std::vector<engine::Canvas*> canvases;
    for (engine::Canvas* c : engine::Canvas::enabledCanvases(engine)) {
        if (enabledComponent<engine::Canvas>(c->gameObject()) != c) continue; // the first on its object draws
        bool nested = false;
        // Only enabled canvases above count, so a canvas under a disabled one is still treated as
        // outermost.
        for (auto* p = c->gameObject().parent(); p && !nested; p = p->parent())
            nested = enabledComponent<engine::Canvas>(*p) != nullptr;
        if (!nested) canvases.push_back(c);
    }
    // Stability keeps hierarchy order among canvases with equal sortingOrder.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const engine::Canvas* x, const engine::Canvas* y) { return x->sortingOrder < y->sortingOrder; });

    for (auto* c : canvases) {
        UiCanvas uc = canvasScaling(c, windowPixels, safe);
        // A zero scale anywhere above the canvas hides it too.
        bool hidden = false;
        // The walk starts at the canvas and looks only downwards, so scales above it have to be
        // tested here.
        for (auto* p = &c->gameObject(); p; p = p->parent()) {
            const auto& s = p->transform().localScale();
            if (s.x == 0.0f || s.y == 0.0f) hidden = true;
        }
        if (hidden) continue;
        const int index = static_cast<int>(frame.canvases.size());
        frame.canvases.push_back(uc);
        Walker w{frame, index, uc.size, uc.bleed};
        w.visit(c->gameObject(), {0, 0, uc.size.x, uc.size.y},
                Affine2::translate(uc.origin.x, uc.origin.y) * Affine2::scale(uc.scale, uc.scale), nullptr, true);
    }
    return frame;
}

// A button blocks even when disabled or without an image, while text alone lets the press through.
bool blocksPointer(const UiElement& e) {
    if (e.button) return true;
    return e.image && e.image->color.a > 0.001f;
}

std::size_t firstOverlay(const UiFrame& frame) {
    constexpr float kSlack = 1; // window pixels
    for (std::size_t i = 0; i < frame.elements.size(); ++i) {
        const UiElement& e = frame.elements[i];
        if (!e.image || e.image->color.a <= 0.001f) continue;
        const engine::Rect b = windowBounds(e);
        if (b.x <= kSlack && b.y <= kSlack && b.x + b.width >= frame.window.x - kSlack &&
            b.y + b.height >= frame.window.y - kSlack)
            return i;
    }
    return frame.elements.size();
}

engine::Button* buttonAt(const UiFrame& frame, Vec2 point) {
    // Elements use y up: in a window 1080 high, a press 100 pixels from the top is tested at y =
    // 980.
    const Vec2 p{point.x, frame.window.y - point.y};
    for (auto it = frame.elements.rbegin(); it != frame.elements.rend(); ++it) {
        if (!blocksPointer(*it) || !it->contains(p)) continue;
        // The first blocking hit ends the search even when it yields no button, so a panel shields
        // the buttons beneath it.
        engine::Button* b = it->owner;
        return b && b->canBePressed() ? b : nullptr;
    }
    return nullptr;
}

} // namespace backend
