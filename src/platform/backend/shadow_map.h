#pragma once

// Where the sun's shadow map lies this frame: one square map, seen along the
// light, around the ground the camera looks at (a stretch ahead of the eye,
// behind it a little). Fitted without OpenGL so the maths can be tested.
//
// Stability: the map's axes depend only on the light's direction, its size
// is fixed, and its centre moves in whole texels of a grid fixed in the
// world, so a shadow's edge falls on the same texels frame after frame and
// does not shimmer while the camera drives or turns.

#include "platform/backend/render_math.h"

namespace backend {

struct ShadowSettings {
    int size = 1024;      // texels along a side
    float radius = 38;    // metres from the map's centre to each side
    float ahead = 26;     // the centre lies this far ahead of the eye along the view (shadowFocus)
    // The depth the map spans, along the light, from the centre: towards the
    // light (tall casters, and the ground on the near side of a low sun) and
    // away from it.
    float above = 110;
    float below = 120;
};

struct ShadowFit {
    bool valid = false;
    Mat4 lightView;      // world to light space: x, y across the map, -z along the light
    Mat4 viewProjection; // world to the map's clip space
    engine::Vec3 centre; // the map's centre in light space (x, y snapped to texels)
    float radius = 0;
    float texel = 0; // metres per texel
    int size = 0;

    // Where a world point falls on the map: x, y in 0..1 across it, z its
    // depth in 0..1 (the depth the map stores).
    engine::Vec3 mapCoords(const engine::Vec3& world) const;
    // Whether a sphere reaches the map's square (any depth).
    bool touches(const engine::Vec3& centre, float radius) const;
    // Whether a point lies on the map at least `margin` (0..1 of the half
    // side) inside its edges, where the shadow has not started to fade.
    bool covers(const engine::Vec3& world, float margin) const;
};

// The fit for an eye at `eye` looking along `forward`, lit by a light that
// travels along `lightDirection`. Invalid when the light or the view has no
// direction.
ShadowFit fitShadowMap(const engine::Vec3& eye, const engine::Vec3& forward, const engine::Vec3& lightDirection,
                       const ShadowSettings& settings = {});

// Where the map's centre lies before snapping: `ahead` metres in front of the
// eye along the view's level heading, lowered along the view's downward slope
// by at most 10 m (at the eye when it looks straight down).
engine::Vec3 shadowFocus(const engine::Vec3& eye, const engine::Vec3& forward, float ahead);

} // namespace backend
