#pragma once

// What the 3D pass draws this frame, gathered from the engine's objects
// without touching OpenGL: the active camera's matrices, the sky, the
// lights, and every visible mesh renderer as an instance grouped into runs
// of one shape and one texture (one instanced draw each).

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/backend/light_tiles.h"
#include "platform/backend/meshes.h"
#include "platform/backend/render_math.h"
#include "platform/backend/shadow_map.h"
#include "platform/engine/engine.h"
#include "platform/engine/render.h"
#include "platform/engine/texture.h"
#include "platform/mesh/mesh_asset.h"

namespace backend {

struct DrawInstance {
    float model[16];
    float color[4];
    float emission[4]; // rgb added unlit; a = glossiness 0..1
    // How often the texture repeats across a face, by the local axis the
    // face's u or v runs along (x, y, z): a box face's or plane's size over
    // the material's tile size, so a road or a facade keeps its texture's
    // scale at any length. 0: the texture spans each face once. w = 1: the
    // texture's alpha masks the glow (only its lit windows shine).
    float uv[4];
    // The local lights that can reach it: bit i for RenderList::local[i].
    std::uint32_t lights = 0;
};

struct DrawRun {
    engine::MeshShape shape = engine::MeshShape::Cube;
    MeshDetail detail = MeshDetail::Fine;
    std::shared_ptr<engine::Texture> texture; // null: untextured
    std::uint32_t first = 0, count = 0;       // into RenderList::instances
    bool transparent = false;
    bool lit = false; // a local light reaches one of its instances
    // A mesh from a file in place of `shape`: one sub-mesh of one of its
    // levels of detail, drawn with that sub-mesh's material (its base colour
    // factor is in the instances' colour already).
    std::shared_ptr<const mesh::MeshAsset> mesh;
    std::uint16_t level = 0, subMesh = 0;
    // Skinned: the first of its joints in RenderList::skinRows (a run of one
    // instance, since every skinned renderer has a pose of its own); -1 rigid.
    std::int32_t skin = -1;
    float emission = 0; // how much of the material's emission shows (0 by day for "_Night" materials)
    bool mirrored = false; // its instances' transforms turn it inside out (a negative scale)

    const mesh::SubMesh* part() const;
    const mesh::Material* material() const;
};

struct DirectionalLight {
    engine::Vec3 direction; // the way the light travels
    engine::Vec3 color;     // colour x intensity
};

struct LocalLight {
    engine::Vec3 position;
    float range = 10;
    engine::Vec3 color; // colour x intensity
    bool spot = false;
    engine::Vec3 direction; // spot: the way it points
    float cosHalfAngle = 0;
};

struct SkyLook {
    float exposure = 1;
    float brightness = 1; // 1 = a clear day
    float night = 0;      // 0 by day .. 1 at night: how far street lamps and lit windows are on
    engine::Vec3 zenith, horizon, ground;
    // Clouds: the sky material's "_MainTex" (rgb: how bright, alpha: how
    // thick), lit in `cloudLight`, thickened by `cloudCover` (0..1) in bad weather.
    std::shared_ptr<engine::Texture> clouds;
    engine::Vec3 cloudLight;
    float cloudCover = 0;
};

// A vehicle where it stands this frame, for the radar's live markers: its
// footprint on the ground and the colour of its body.
struct VehicleMark {
    const engine::GameObject* object = nullptr;
    engine::Vec3 position;
    engine::Vec3 forward{0, 0, 1}; // along the ground, unit length
    float width = 1.9f, length = 4.5f;
    engine::Color color{0.8f, 0.8f, 0.8f, 1};
};

struct RenderStats {
    int renderers = 0; // mesh renderers on active objects
    int culled = 0;    // of them, outside the view
    int runs = 0;
    int lights = 0;
};

struct RenderList {
    bool hasCamera = false;
    Mat4 view, projection, viewProjection;
    engine::Vec3 cameraPosition;
    engine::Color clearColor{0.19f, 0.30f, 0.47f, 1};
    SkyLook sky;
    engine::Vec3 ambientSky, ambientGround;
    engine::Vec3 fogColor;
    float fogDensity = 0;
    std::vector<DirectionalLight> directional; // at most kMaxDirectional
    std::vector<LocalLight> local;             // the kMaxLocal nearest the camera
    LightTiles lightTiles;                     // where on screen each of them may shine
    std::vector<DrawInstance> instances;
    // Opaque runs first, each front to back so that hidden surfaces fail the
    // depth test before they are shaded; then see-through ones back to front.
    std::vector<DrawRun> runs;
    std::vector<DrawInstance> blobs; // shadow discs under vehicles the shadow map does not reach
    // The sun's shadow map, when asked for (ViewSetup::shadowMap) under a
    // bright sky: its fit and what casts into it (opaque closed shapes that
    // cast shadows, on screen or not), grouped into runs by shape.
    ShadowFit shadow;
    std::vector<DrawInstance> casters;
    std::vector<DrawRun> casterRuns;
    // Every active vehicle (the eye's view; a view from above leaves them out).
    std::vector<VehicleMark> vehicles;
    // The poses of the skinned renderers drawn: three rows of a joint's
    // skinning matrix (12 floats, row by row) per joint, renderer after renderer.
    std::vector<float> skinRows;
    // Every mesh a renderer on an active object draws, in view or not: the
    // renderer uploads what is new before it is needed (a mesh coming into
    // view mid-drive would otherwise stall that frame with its upload).
    std::vector<std::shared_ptr<const mesh::MeshAsset>> meshes;
    float rain = 0;   // 0..1: rain streaks and wet ground (the strongest active Rainfall)
    float exposure = 1; // gain on lit surfaces (above 1 at night; the sky keeps its own colours)
    double time = 0;  // game seconds, for what moves by itself (the rain)
    RenderStats stats;

    static constexpr std::size_t kMaxDirectional = 2;
    static constexpr std::size_t kMaxLocal = 8;
    static constexpr std::size_t kMaxLamps = 4; // of them, lights that shine only at night
    // At night the vehicles near the eye are lit by a soft fill: a share of
    // their own colour, fading out over this many metres from the camera.
    static constexpr float kVehicleFill = 0.5f;
    static constexpr float kVehicleFillRange = 40.0f;
    // Round shapes whose bounding sphere is at most this many half-heights of
    // the view across on screen are drawn coarse (about 18 pixels at 720).
    static constexpr float kCoarseRadius = 0.05f;
    // Meshes from files take their first coarse level (`_LOD1`) below this
    // many times the coarse radius (ViewSetup::meshLod1Radius), their second at it.
    static constexpr float kMeshLod1 = 2.5f;
    // A "_Night" material's emission at full night, as a share of what the
    // file gives: lit windows and lamp heads glow like the primitives' lit
    // windows did, and the night stays darker than a storm.
    static constexpr float kNightEmission = 0.6f;
    void clear();
};

// How the sky looks for an exposure: a clear day at 0.45, rain near 0.2,
// night near 0.04 (darker, greyer, bluer as it falls). Street lamps and lit
// windows come on as it darkens: `night` is 0 from 0.18 up (a storm by day
// included) and 1 from 0.055 down.
SkyLook skyFor(float exposure);

struct ViewSetup {
    float aspect = 16.0f / 9.0f;
    // When set, draws from straight above `topDownCentre` instead of the
    // active camera, `topDownRange` metres up and down (times `aspect` to
    // the sides), north (+z) up (the radar's map), lit like a clear day
    // whatever the weather. It shows the ground and what stands on it:
    // vehicles are left out (the radar marks them live).
    bool topDown = false;
    engine::Vec3 topDownCentre;
    float topDownRange = 100;
    // Metres up the picture its middle lies from above `topDownCentre`:
    // the bands of one map are seen from one eye, so they light alike.
    float topDownShift = 0;
    // Level of detail (the perspective view only): what is smaller on screen
    // than `minScreenRadius` half-heights of the view is left out, round
    // shapes up to `coarseRadius` are drawn coarse.
    float minScreenRadius = 0;
    float coarseRadius = RenderList::kCoarseRadius;
    // Meshes from files: their first coarse level (`_LOD1`) up to this, the
    // second up to `coarseRadius`.
    float meshLod1Radius = RenderList::kCoarseRadius * RenderList::kMeshLod1;
    // At most this many local lights on one instance (the nearest the eye).
    std::size_t lightsPerInstance = RenderList::kMaxLocal;
    // Which objects get a soft shadow disc under them (default: vehicles,
    // the objects with a CarController).
    std::function<bool(const engine::GameObject&)> blobShadow;
    // Fit a shadow map for the strongest directional light and gather its
    // casters (never from above: the radar).
    bool shadowMap = false;
    ShadowSettings shadow;
};

// Fills `out` (cleared first) from the engine's active objects.
void collectScene(engine::Engine& engine, const ViewSetup& setup, RenderList& out);

} // namespace backend
