/*
 * Draws the flat layers over the game: driving controls, radar, adverts, notices and frame times.
 * Each function reads state prepared elsewhere, takes its colours and many of its sizes from one
 * shared style, and issues shapes to the renderer back to front, so the order of calls decides
 * what covers what. Coordinates have y growing upwards, so a rectangle's y is its bottom edge and
 * text rows are placed by subtracting from the top. Nothing here handles input or changes the
 * state it shows.
 */
#include "platform/backend/overlays.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/backend/ui_renderer.h"

namespace backend {

using engine::Color;
using engine::Rect;
using engine::Vec2;

// One instance, built on first call from the struct's defaults and alive until the program ends,
// so references to it can be kept.
const OverlayStyle& overlayStyle() {
    static const OverlayStyle style;
    return style;
}

// The steering part depends on the mode, while the two pedals are drawn in all of them; a mode
// without a case below gets the pedals alone.
void drawDriveControls(UiRenderer& ui, const OnScreenControls& controls) {
    const OverlayStyle& st = overlayStyle();
    auto pad = [&](const OnScreenControls::Pad& p, Color tint) {
        Color c = p.held() ? st.padHeld : st.padIdle;
        // The tint multiplies the colour but not the alpha, so held and idle pads keep the opacity
        // the style gives them.
        c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a};
        ui.roundedRect(p.rect, st.padCorner, c);
    };
    auto arrow = [&](const Rect& r, bool leftward) {
        const float cx = r.x + r.width / 2, cy = r.y + r.height / 2, s = r.width * 0.25f;
        if (leftward) ui.polygon({{cx - s, cy}, {cx + s * 0.8f, cy - s}, {cx + s * 0.8f, cy + s}}, st.mark);
        else ui.polygon({{cx + s, cy}, {cx - s * 0.8f, cy + s}, {cx - s * 0.8f, cy - s}}, st.mark);
    };
    switch (controls.mode()) {
    case ControlMode::TouchButtons:
        pad(controls.left, {1, 1, 1, 1});
        pad(controls.right, {1, 1, 1, 1});
        arrow(controls.left.rect, true);
        arrow(controls.right.rect, false);
        break;
    case ControlMode::SteeringWheel: {
        const Vec2 c = controls.wheelCentre;
        const float r = controls.wheelRadius;
        ui.circle(c, r, st.wheelShade);
        ui.ring(c, r, r * 0.16f, st.wheelRim);
        ui.ring(c, r * 0.86f, 3, st.wheelInner);
        const float a = -controls.wheelAngle * engine::kDeg2Rad; // turned right = clockwise on screen
        // At rest the spokes point right, left and down, leaving the top free for the mark. All of
        // them take the same turn: at a wheel angle of 90 degrees, the mark's angle goes from 90
        // to 0 and it sits at the right.
        for (float spoke : {0.0f, engine::kPi, engine::kPi * 1.5f}) {
            const float s = spoke + a;
            ui.line(c, {c.x + std::cos(s) * r * 0.86f, c.y + std::sin(s) * r * 0.86f}, r * 0.12f, st.wheelRim);
        }
        ui.circle(c, r * 0.22f, st.wheelHub);
        // The mark at the top shows how far the wheel is turned.
        const float top = engine::kPi / 2 + a;
        ui.circle({c.x + std::cos(top) * r * 0.92f, c.y + std::sin(top) * r * 0.92f}, r * 0.07f, st.wheelMark);
        break;
    }
    case ControlMode::Joystick: {
        const Vec2 c = controls.stickCentre;
        ui.circle(c, controls.stickRadius, st.stickBase);
        ui.ring(c, controls.stickRadius, 4, st.stickRing);
        // The knob is an offset from the stick's centre, in the same units as the radius.
        ui.circle({c.x + controls.knob.x, c.y + controls.knob.y}, controls.stickRadius * 0.42f, st.stickKnob);
        break;
    }
    }
    pad(controls.gas, st.gasTint);
    pad(controls.brake, st.brakeTint);
    const Rect& g = controls.gas.rect;
    const Rect& b = controls.brake.rect;
    ui.label("GAS", {g.x + g.width / 2, g.y + g.height / 2}, 26, st.mark, TextAnchor::Center, true);
    ui.label("BRAKE", {b.x + b.width / 2, b.y + b.height / 2}, 24, st.mark, TextAnchor::Center, true);
}

namespace {

// The part of the segment a..b inside the circle of radius `r` round the origin; false when none is.
bool clipToCircle(Vec2& a, Vec2& b, float r) {
    // Solves |a + t d| = r for t, a quadratic whose roots are where the line enters and leaves the
    // circle, then limits them to the segment's 0..1. From (-20, 0) to (20, 0) with r = 10 the
    // roots are 0.25 and 0.75, so the ends become (-10, 0) and (10, 0).
    const Vec2 d{b.x - a.x, b.y - a.y};
    const float A = d.x * d.x + d.y * d.y, B = 2 * (a.x * d.x + a.y * d.y), C = a.x * a.x + a.y * a.y - r * r;
    // A segment of almost no length would divide by nearly zero; it counts as a point, kept when
    // inside.
    if (A < 1e-12f) return C <= 0;
    const float disc = B * B - 4 * A * C;
    // The line misses the circle or just touches it, which leaves nothing to draw.
    if (disc <= 0) return false;
    const float q = std::sqrt(disc);
    const float t0 = std::max(0.0f, (-B - q) / (2 * A)), t1 = std::min(1.0f, (-B + q) / (2 * A));
    if (t0 >= t1) return false;
    // The old start is saved because both new ends are measured from it. When the result is false,
    // the caller's points are unchanged.
    const Vec2 a0 = a;
    a = {a0.x + d.x * t0, a0.y + d.y * t0};
    b = {a0.x + d.x * t1, a0.y + d.y * t1};
    return true;
}

// The route on the disc: a light line with a dark edge, clipped to the rim.
void drawRoute(UiRenderer& ui, const std::vector<Vec2>& route, Vec2 c, float radius) {
    const OverlayStyle& st = overlayStyle();
    // Stops the centre of the line short of the rim, leaving room for its width.
    const float inner = radius - 4;
    // The whole edge is laid before the light line. In a single pass, the dark edge of each
    // segment would cut across the end of the one before it.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t k = 0; k + 1 < route.size(); ++k) {
            // Route points are in units of the disc's radius from its centre, so (0.5, 0) lies
            // halfway to the right rim. A route of fewer than two points draws nothing.
            Vec2 a{route[k].x * radius, route[k].y * radius}, b{route[k + 1].x * radius, route[k + 1].y * radius};
            if (!clipToCircle(a, b, inner)) continue;
            const Vec2 pa{c.x + a.x, c.y + a.y}, pb{c.x + b.x, c.y + b.y};
            if (pass == 0) {
                ui.line(pa, pb, st.routeWidth + 4, st.routeEdge);
                ui.circle(pb, (st.routeWidth + 4) / 2, st.routeEdge, 12);
            } else {
                ui.line(pa, pb, st.routeWidth, st.routeLine);
                ui.circle(pb, st.routeWidth / 2, st.routeLine, 12); // round joints
            }
        }
}

} // namespace

// Layers go from the ground up: map, route, vehicles, rings, blips and last the player, which
// nothing may cover. Without a map texture the rest is still drawn.
void drawRadarDisc(UiRenderer& ui, const RadarView& r, Vec2 c, float radius, const RadarDisc& disc) {
    const OverlayStyle& st = overlayStyle();
    if (disc.map) {
        // The map as a disc of triangles.
        constexpr int kSegments = 48;
        for (int k = 0; k < kSegments; ++k) {
            const float a0 = 2 * engine::kPi * static_cast<float>(k) / kSegments;
            const float a1 = 2 * engine::kPi * static_cast<float>(k + 1) / kSegments;
            // The first two corners are both the centre, which folds the quad into one 7.5-degree
            // slice of the disc.
            const Vec2 p[4] = {c, c, {c.x + std::cos(a0) * radius, c.y + std::sin(a0) * radius},
                               {c.x + std::cos(a1) * radius, c.y + std::sin(a1) * radius}};
            float uv[4][2];
            for (int q = 0; q < 4; ++q) {
                // Corners are mapped one at a time from screen to texture, so panning, turning and
                // zooming the map need just a new transform; the disc's outline stays put.
                const Vec2 t = disc.toMap.apply(p[q]);
                uv[q][0] = t.x, uv[q][1] = t.y;
            }
            ui.quad(p, uv, st.radarMap, disc.map);
        }
    }
    drawRoute(ui, r.route, c, radius);
    // Vehicles: a box along the way each faces, large enough to see, inside the rim.
    for (const RadarMark& v : disc.vehicles) {
        const float len = std::hypot(v.forward.x, v.forward.y);
        // A vehicle with no usable direction points up the screen, which avoids dividing by zero.
        const Vec2 f = len > 1e-4f ? Vec2{v.forward.x / len, v.forward.y / len} : Vec2{0, 1};
        const Vec2 side{f.y, -f.x};
        // A minimum of 8 by 4.5 units keeps small vehicles visible on a large map.
        const float hl = std::max(v.length, 8.0f) / 2, hw = std::max(v.width, 4.5f) / 2;
        // Left out whole instead of clipped: on a disc of radius 80, a vehicle 10 long disappears
        // once its centre is more than 73 from the middle.
        if (std::hypot(v.centre.x - c.x, v.centre.y - c.y) + hl > radius - 2) continue;
        auto box = [&](float grow) {
            const float l = hl + grow, w = hw + grow;
            return std::vector<Vec2>{{v.centre.x + f.x * l + side.x * w, v.centre.y + f.y * l + side.y * w},
                                     {v.centre.x - f.x * l + side.x * w, v.centre.y - f.y * l + side.y * w},
                                     {v.centre.x - f.x * l - side.x * w, v.centre.y - f.y * l - side.y * w},
                                     {v.centre.x + f.x * l - side.x * w, v.centre.y + f.y * l - side.y * w}};
        };
        // The same box grown by 1.5 on each side, drawn first, shows as a dark outline.
        ui.polygon(box(1.5f), st.blipShadow);
        // Lifted towards white, so that a dark car still shows on the road.
        const Color lit{0.7f * v.color.r + 0.3f, 0.7f * v.color.g + 0.3f, 0.7f * v.color.b + 0.3f, 1};
        ui.polygon(box(0), lit);
    }
    ui.ring(c, radius + 3, 6, st.radarRim, 48);
    ui.ring(c, radius * 0.5f, 1.5f, st.radarRing, 40);
    for (const auto& b : r.blips) {
        // Positions beyond the map's range are held at its limits on each axis, so a distant
        // target still shows its direction; it is also drawn smaller and fainter.
        const float bx = std::clamp(b.mapPosition.x, -1.0f, 1.0f), by = std::clamp(b.mapPosition.y, -1.0f, 1.0f);
        const Vec2 p{c.x + bx * (radius - 6), c.y + by * (radius - 6)};
        ui.circle(p, b.inRange ? 7.0f : 5.0f, st.blipShadow);
        ui.circle(p, b.inRange ? 5.5f : 3.5f, b.inRange ? b.color : Color{b.color.r, b.color.g, b.color.b, 0.6f});
    }
    // The player, pointing ahead.
    ui.polygon({{c.x, c.y + 11}, {c.x - 7, c.y - 8}, {c.x, c.y - 4}, {c.x + 7, c.y - 8}}, st.radarPlayer);
}

namespace {

// A picture into `r`, cut to the rectangle's shape from the texture (across
// its middle, or its lower part) (`aspect`: its width over its height); a plain panel without one.
void picture(UiRenderer& ui, const Rect& r, GLuint texture, float aspect, Color none) {
    if (!texture) {
        ui.rect(r, none);
        return;
    }
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    // A rectangle without height takes the picture's own shape, so the division is skipped and
    // nothing is cropped.
    const float want = r.height > 0 ? r.width / r.height : aspect;
    if (want > aspect) { // wider than the picture: keep its rows above the bottom (the ground, the wheels)
        const float keep = aspect / want;
        // Of the rows dropped, 15% come off the bottom and the rest off the top. A 16:9 picture in
        // a rectangle twice as wide for its height keeps half its rows, from 0.075 to 0.575.
        v0 = (1 - keep) * 0.15f, v1 = v0 + keep;
    } else {
        const float keep = want / aspect;
        // Too narrow for the picture, so equal parts are cut from both sides: keeping half the
        // width shows 0.25 to 0.75.
        u0 = (1 - keep) / 2, u1 = 1 - u0;
    }
    const Vec2 p[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    ui.quad(p, uv, {1, 1, 1, 1}, texture);
}

// The "Ad" mark with its top-left corner at `at`.
void adMark(UiRenderer& ui, Vec2 at, float scale) {
    const OverlayStyle& st = overlayStyle();
    // `at` is the top, so the badge hangs down from it by its own height.
    ui.roundedRect({at.x, at.y - 20 * scale, 34 * scale, 20 * scale}, 4 * scale, st.adBadge, 4);
    ui.label("Ad", {at.x + 17 * scale, at.y - 10 * scale}, 14 * scale, st.adBadgeText, TextAnchor::Center, true);
}

// The call to action: a rounded green button with its word.
void actionButton(UiRenderer& ui, const Rect& r, const std::string& word, float font) {
    const OverlayStyle& st = overlayStyle();
    // The same shape, 3 units lower and drawn first, shows as a lip under the button.
    ui.roundedRect({r.x, r.y - 3, r.width, r.height}, r.height * 0.3f, st.actionShade, 6);
    ui.roundedRect(r, r.height * 0.3f, st.actionFill, 6);
    ui.label(word.empty() ? std::string("Play") : word, {r.x + r.width / 2, r.y + r.height / 2}, font, {1, 1, 1, 1},
             TextAnchor::Center, true);
}

} // namespace

void drawBanner(UiRenderer& ui, const AdView& ad, const Rect& b, bool top, GLuint pictureTexture) {
    const OverlayStyle& st = overlayStyle();
    const AdCreative& a = ad.bannerAd;
    ui.rect(b, st.bannerFill);
    // The thin line goes on the side facing the game: the bottom of a strip at the top of the
    // screen, or the top of one at the bottom.
    ui.rect({b.x, top ? b.y : b.y + b.height - 3, b.width, 3}, st.bannerEdge);
    // The game's picture on the left, as wide as 16:9 at the strip's height.
    const float ph = b.height - 6, pw = ph * 16 / 9;
    picture(ui, {b.x + 3, b.y + 3, pw, ph}, pictureTexture, 16.0f / 9, st.cardHeader);
    adMark(ui, {b.x + 6, b.y + b.height - 6}, 0.8f);
    // The text starts 13 units after the picture. The button takes 16% of the strip up to 110
    // units, so a strip 600 wide gets a button of 96.
    const float tx = b.x + pw + 16, bw = std::min(110.0f, b.width * 0.16f);
    ui.label(a.title, {tx, b.y + b.height * 0.64f}, 22, st.bannerText, TextAnchor::Left, true);
    ui.label(a.line, {tx, b.y + b.height * 0.3f}, 14, st.cardDetail, TextAnchor::Left);
    actionButton(ui, {b.x + b.width - bw - 12, b.y + b.height / 2 - 22, bw, 44}, a.action, 20);
}

void drawAdCard(UiRenderer& ui, const AdView& ad, Vec2 ref, const Rect& c, const Rect& x, bool closeHot,
                GLuint pictureTexture) {
    const OverlayStyle& st = overlayStyle();
    const AdCreative& a = ad.cardAd;
    // The shade covers the whole reference area and has to come before the card, or it would dim
    // the card as well.
    ui.rect({0, 0, ref.x, ref.y}, st.cardShade);
    ui.roundedRect({c.x - 2, c.y - 6, c.width + 4, c.height + 4}, 20, st.actionShade, 8);
    ui.roundedRect(c, 18, st.cardFill, 8);
    // The header: the mark and the kind of card; the close control sits at its right.
    adMark(ui, {c.x + 24, c.y + c.height - 20}, 1.1f);
    ui.label(ad.cardTitle.empty() ? std::string("Sponsored") : ad.cardTitle, {c.x + 72, c.y + c.height - 31}, 20,
             st.cardDetail, TextAnchor::Left, true);
    // The game's picture, then its title, its line, the studio and the call to action.
    const Rect pic{c.x + 20, c.y + 170, c.width - 40, c.height - 240};
    picture(ui, pic, pictureTexture, 16.0f / 9, st.cardHeader);
    ui.label(a.title, {c.x + 30, c.y + 138}, 36, st.cardText, TextAnchor::Left, true);
    ui.label(a.line, {c.x + 30, c.y + 102}, 18, st.cardDetail, TextAnchor::Left);
    if (!a.studio.empty()) ui.label(a.studio, {c.x + 30, c.y + 74}, 15, st.cardDetail, TextAnchor::Left);
    actionButton(ui, {c.x + c.width - 180, c.y + 96, 150, 60}, a.action, 28);
    // An advert with no required viewing time shows neither bar nor countdown.
    if (ad.viewSeconds > 0) {
        const float f = static_cast<float>(std::clamp(ad.secondsShown / ad.viewSeconds, 0.0, 1.0));
        ui.rect({c.x + 30, c.y + 30, c.width - 160, 10}, st.progressBack);
        ui.rect({c.x + 30, c.y + 30, (c.width - 160) * f, 10}, st.progressFill);
        const double left = std::max(0.0, ad.viewSeconds - ad.secondsShown);
        char buf[64];
        // Rounding up keeps the countdown from reaching zero early: 0.2 seconds left reads "1 s",
        // and "done" appears once the full time has passed. With 6 of 15 seconds shown, the bar is
        // at 0.4 and the text says "9 s".
        std::snprintf(buf, sizeof buf, left > 0 ? "%.0f s" : "done", std::ceil(left));
        ui.label(buf, {c.x + c.width - 80, c.y + 35}, 18, st.cardDetail, TextAnchor::Center);
    }
    // Drawn last, so the card cannot cover it. Its rectangle comes from the caller and is not
    // derived from the card's layout here.
    ui.circle({x.x + x.width / 2, x.y + x.height / 2}, x.width / 2, closeHot ? st.closeHot : st.closeIdle);
    const Vec2 m{x.x + x.width / 2, x.y + x.height / 2};
    ui.line({m.x - 13, m.y - 13}, {m.x + 13, m.y + 13}, 5, {1, 1, 1, 1});
    ui.line({m.x - 13, m.y + 13}, {m.x + 13, m.y - 13}, 5, {1, 1, 1, 1});
}

void drawNotices(UiRenderer& ui, const std::vector<engine::AppServices::Notice>& notices, const Rect& area) {
    if (notices.empty()) return;
    const OverlayStyle& st = overlayStyle();
    const float width = std::min(st.noticeWidth, area.width - 40), line = st.noticeLine;
    // At least 1, so that a very narrow area does not ask for text wrapped to a zero or negative
    // width.
    const float pad = st.noticePadding, textWidth = std::max(1.0f, width - 2 * pad);
    float y = area.y + st.noticeBottom;
    // Goes backwards from the end of the list: the last notice sits lowest and earlier ones stack
    // above it, so those are the ones left out when space runs short.
    for (auto it = notices.rbegin(); it != notices.rend(); ++it) {
        // A notice wraps inside its box, which grows to its text.
        const float textHeight = ui.paragraphSize(it->text, st.noticeFont, textWidth).y;
        const Rect box{area.x + (area.width - width) / 2, y, width, std::max(line, textHeight + pad)};
        ui.rect(box, st.noticeFill);
        ui.rect({box.x, box.y, 4, box.height}, st.noticeEdge);
        ui.paragraph(it->text, {box.x + pad, box.y, textWidth, box.height}, st.noticeFont, {1, 1, 1, 1});
        y += box.height + 8;
        // Stops when not even a box of the minimum height would fit. The test follows the drawing,
        // so the last notice in the list is shown however small the area is.
        if (y + line > area.y + area.height) break;
    }
}

void drawFrameTimes(UiRenderer& ui, const FrameTimes& times, Vec2 ref) {
    const OverlayStyle& st = overlayStyle();
    // Anchored to the top left: 112 high and starting 124 below the top, which leaves a margin of
    // 12.
    const Rect box{12, ref.y - 124, 420, 112};
    ui.rect(box, st.timesFill);
    char line[160];
    // A frame time of zero, as before the first measurement, reads as 0 fps instead of dividing by
    // zero; 20 ms reads as 50.
    const double fps = times.frameMs > 0 ? 1000.0 / times.frameMs : 0;
    std::snprintf(line, sizeof line, "frame %.2f ms (%.0f fps)", times.frameMs, fps);
    ui.label(line, {box.x + 10, box.y + box.height - 16}, 17, st.timesText, TextAnchor::Left);
    // A negative physics time means that it was not measured apart, and the logic figure then
    // covers both. Zero is a real measurement and gets its own number.
    if (times.physicsMs >= 0)
        std::snprintf(line, sizeof line, "logic %.2f ms   physics %.2f ms", times.logicMs, times.physicsMs);
    else
        std::snprintf(line, sizeof line, "logic + physics %.2f ms", times.logicMs);
    ui.label(line, {box.x + 10, box.y + box.height - 42}, 17, st.timesText, TextAnchor::Left);
    std::snprintf(line, sizeof line, "draw %.2f ms   draw calls %d", times.drawMs, times.drawCalls);
    ui.label(line, {box.x + 10, box.y + box.height - 68}, 17, st.timesText, TextAnchor::Left);
    std::snprintf(line, sizeof line, "renderers %d (culled %d)   lights %d", times.renderers, times.culled,
                  times.lights);
    ui.label(line, {box.x + 10, box.y + box.height - 94}, 17, st.timesText, TextAnchor::Left);
}

} // namespace backend
