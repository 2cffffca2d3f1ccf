#pragma once

// What a renderer needs, as data: mesh renderers, cameras and lights. The
// headless backend ignores them; the window backend draws through the active
// camera.

#include <memory>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/named_enum.h"
#include "platform/engine/resource_codecs.h"

namespace mesh {
struct MeshAsset;
struct SkinPose;
} // namespace mesh

namespace engine {

class Engine;

enum class MeshShape { Cube, Sphere, Cylinder, Capsule, Plane, Quad, Cone };
CONVOY_NAMED_ENUM(MeshShape, "shape", {MeshShape::Cube, "cube"}, {MeshShape::Sphere, "sphere"},
                  {MeshShape::Cylinder, "cylinder"}, {MeshShape::Capsule, "capsule"}, {MeshShape::Plane, "plane"},
                  {MeshShape::Quad, "quad"}, {MeshShape::Cone, "cone"});

// A primitive shape, or a mesh from the assets by name, drawn at its
// object's transform, tinted by `color` (multiplied with the material's
// "_Color" when it has one). `glow` is light of its own, added unlit (a
// lamp's bulb, tail lights, lit windows); with `glowAtNight` it shows only
// under a dark sky (fading in at dusk).
class MeshRenderer : public Component {
    CONVOY_COMPONENT(MeshRenderer)
public:
    MeshShape shape = MeshShape::Cube;
    // A mesh resource ("vehicles/bus", "vehicles/bus:WheelFL"), drawn in place
    // of `shape` when set; loaded once per engine and shared.
    std::shared_ptr<const mesh::MeshAsset> mesh;
    // A skinned mesh's pose this frame, written by an Animator; null shows
    // the skeleton's rest pose. Not a scene field.
    std::shared_ptr<const mesh::SkinPose> pose;
    Color color{1, 1, 1, 1};
    std::shared_ptr<Material> material; // by resource name; may be shared with other renderers
    bool castShadows = true;
    Color glow{0, 0, 0, 0}; // rgb added to the lit colour (the material's "_EmissionColor" adds to it)
    bool glowAtNight = false;
};

// A perspective camera. The active camera is the enabled one on an object
// active in the hierarchy with the highest depth (the first found on a tie).
class Camera : public Component {
    CONVOY_COMPONENT(Camera)
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearPlane = 0.3f;  // field "near"
    float farPlane = 1000;   // field "far"
    Color clearColor{0.19f, 0.30f, 0.47f, 1};
    float depth = 0;

    // Found among the enabled cameras the engine keeps (no walk of the scene).
    static Camera* active(const Engine& engine);
    void OnEnable() override;
    void OnDisable() override;
};

enum class LightType { Directional, Point, Spot };
CONVOY_NAMED_ENUM(LightType, "light type", {LightType::Directional, "directional"}, {LightType::Point, "point"},
                  {LightType::Spot, "spot"});

// A light; it shines while it is active and enabled (headlights and lightning
// switch it through the component's enabled flag or its object's active flag).
class Light : public Component {
    CONVOY_COMPONENT(Light)
public:
    LightType type = LightType::Directional;
    float intensity = 1;
    Color color{1, 1, 1, 1};
    float range = 10;     // point and spot
    float spotAngle = 30; // spot, degrees
    bool atNight = false; // a street lamp: shines only under a dark sky (fading in at dusk)

    bool shining() const { return isActiveAndEnabled(); }
};

// Weather over the scene while it is active and enabled: rain streaks across
// the whole view and wet ground (darker, with a sheen of the lights), both as
// strong as `intensity` (0..1).
class Rainfall : public Component {
    CONVOY_COMPONENT(Rainfall)
public:
    float intensity = 1;
};

} // namespace engine
