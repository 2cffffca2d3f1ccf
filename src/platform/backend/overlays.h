#pragma once

#include <vector>

#include "platform/backend/drive_controls.h"
#include "platform/backend/gl.h"
#include "platform/backend/ui_layout.h"
#include "platform/backend/window.h"
#include "platform/engine/app_services.h"
#include "platform/engine/math.h"

// The window's own layers over the game's interface: the on-screen driving
// controls, the radar's disc and markers, the ad banner and card, the
// player's notices and the frame-time panel. Each draws into the interface
// renderer in reference units (a screen 720 high, y up) with the colours and
// sizes of one style table, so the layers keep one look and a change of look
// is one place.
namespace backend {

class UiRenderer;

struct OverlayStyle {
    // Driving controls.
    engine::Color padIdle{1, 1, 1, 0.22f}, padHeld{1, 1, 1, 0.5f}, mark{1, 1, 1, 0.85f};
    engine::Color gasTint{0.6f, 1, 0.6f, 1}, brakeTint{1, 0.55f, 0.55f, 1};
    float padCorner = 22;
    engine::Color wheelShade{0, 0, 0, 0.18f}, wheelRim{0.1f, 0.1f, 0.12f, 0.8f}, wheelInner{1, 1, 1, 0.35f};
    engine::Color wheelHub{0.15f, 0.15f, 0.18f, 0.9f}, wheelMark{0.95f, 0.35f, 0.2f, 0.95f};
    engine::Color stickBase{0, 0, 0, 0.25f}, stickRing{1, 1, 1, 0.4f}, stickKnob{1, 1, 1, 0.55f};
    // Radar.
    engine::Color radarMap{1, 1, 1, 0.95f}, radarRim{0.05f, 0.05f, 0.06f, 0.9f}, radarRing{1, 1, 1, 0.25f};
    engine::Color blipShadow{0, 0, 0, 0.6f}, radarPlayer{0.3f, 0.8f, 1, 1};
    engine::Color routeLine{0.15f, 0.45f, 0.95f, 1}, routeEdge{1, 1, 1, 0.85f};
    float routeWidth = 6;
    // Ads.
    engine::Color bannerFill{0.97f, 0.97f, 0.95f, 0.97f}, bannerEdge{0.2f, 0.5f, 0.9f, 1};
    engine::Color adBadge{0.95f, 0.75f, 0.1f, 1}, adBadgeText{0.1f, 0.1f, 0.1f, 1}, bannerText{0.15f, 0.15f, 0.2f, 1};
    engine::Color cardShade{0, 0, 0, 0.82f}, cardFill{0.96f, 0.96f, 0.97f, 1}, cardHeader{0.16f, 0.36f, 0.72f, 1};
    engine::Color cardText{0.2f, 0.2f, 0.25f, 1}, cardDetail{0.35f, 0.35f, 0.4f, 1};
    engine::Color progressBack{0.82f, 0.82f, 0.85f, 1}, progressFill{0.16f, 0.6f, 0.3f, 1};
    engine::Color closeHot{0, 0, 0, 0.6f}, closeIdle{0, 0, 0, 0.4f};
    engine::Color actionFill{0.16f, 0.66f, 0.32f, 1}, actionShade{0, 0, 0, 0.25f};
    // Notices.
    engine::Color noticeFill{0.04f, 0.05f, 0.08f, 0.86f}, noticeEdge{0.95f, 0.75f, 0.1f, 1};
    float noticeWidth = 760, noticeLine = 44, noticeFont = 18, noticeBottom = 190, noticePadding = 14;
    // Frame times.
    engine::Color timesFill{0, 0, 0, 0.6f}, timesText{0.85f, 1, 0.85f, 1};
};

const OverlayStyle& overlayStyle();

// The controls of the mode in force (arrows, wheel or joystick) and the pedals.
void drawDriveControls(UiRenderer& ui, const OnScreenControls& controls);
// A vehicle on the radar, in the interface's units: where, which way, how big.
struct RadarMark {
    engine::Vec2 centre, forward{0, 1};
    float width = 2, length = 4;
    engine::Color color;
};
struct RadarDisc {
    GLuint map = 0;  // the ground's texture (none when 0)
    Affine2 toMap;   // from the interface's units to the map's texture coordinates
    std::vector<RadarMark> vehicles;
};
// The radar at `centre` with `radius`: the map cut to a disc, the route ahead,
// its rings, the vehicles, the blips and the player's arrow.
void drawRadarDisc(UiRenderer& ui, const RadarView& radar, engine::Vec2 centre, float radius, const RadarDisc& disc);
// A banner in its strip: the advertised game's picture (`picture`, a 16:9
// texture; 0: a plain panel), the "Ad" mark, its title and line, a button.
void drawBanner(UiRenderer& ui, const AdView& ad, const engine::Rect& strip, bool top, GLuint picture);
// The full-screen ad card over a screen `ref` in size; `card` and `close` are
// its rectangle and its close control's, `closeHot` when the mouse is on it.
// It shows the "Ad" mark, the game's picture, title and line, and the time left.
void drawAdCard(UiRenderer& ui, const AdView& ad, engine::Vec2 ref, const engine::Rect& card,
                const engine::Rect& close, bool closeHot, GLuint picture);
// The notices, newest at the bottom, at the foot of `area`.
void drawNotices(UiRenderer& ui, const std::vector<engine::AppServices::Notice>& notices, const engine::Rect& area);
// The frame-time panel in the lower-left corner of a screen `ref` in size.
void drawFrameTimes(UiRenderer& ui, const FrameTimes& times, engine::Vec2 ref);

} // namespace backend
