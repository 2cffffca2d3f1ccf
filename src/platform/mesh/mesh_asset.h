#pragma once

// A mesh as the renderer draws it, loaded from a glTF binary file (.glb) and
// already converted to the engine's axes; and the headless pose of its
// skeleton (clips evaluated into joint matrices, two poses blended for a
// cross-fade), which the GPU skinning and the tests read alike.
//
// Axes: the engine's world is left-handed (+x right, +y up, +z forward, see
// Mat4 view in the window backend); a glTF file is right-handed with its
// model facing +z, so the loader mirrors x (x -> -x) on every position,
// normal, tangent, node transform and inverse bind matrix. A model exported
// facing glTF +z faces the engine's +z with its own left and right kept.
// Triangles wind counter-clockwise seen from outside in engine axes, like
// the window backend's primitives: cross(b - a, c - a) points out of the
// surface. Texture coordinates are as in the file: (0, 0) is the first
// pixel of Texture::rgba (the image's top-left corner).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/texture.h"

namespace mesh {

inline constexpr int kMaxJoints = 64;   // joints in one skin
inline constexpr int kMaxLevels = 3;    // LOD 0 (finest), _LOD1, _LOD2
inline constexpr int kMaxImageSide = 1024;

// A 4x4 matrix, column-major as OpenGL takes it (m[col * 4 + row]).
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    static Mat4 identity() { return {}; }
    // translation * rotation * scale
    static Mat4 trs(const engine::Vec3& t, const engine::Quat& r, const engine::Vec3& s);
    Mat4 operator*(const Mat4& o) const;
    engine::Vec3 transformPoint(const engine::Vec3& p) const;
    engine::Vec3 transformVector(const engine::Vec3& v) const; // no translation
    // False (and `out` unchanged) when the matrix is singular.
    bool inverse(Mat4& out) const;
    float determinant3() const; // of the upper 3x3 (negative: the matrix mirrors)
};

struct Bounds {
    engine::Vec3 min{0, 0, 0}, max{0, 0, 0};
    bool empty = true;
    void add(const engine::Vec3& p);
    void add(const Bounds& b);
    engine::Vec3 centre() const { return (min + max) * 0.5f; }
    engine::Vec3 size() const { return max - min; }
};

// Vertex streams, one entry per vertex; a stream the file does not give is
// empty (normals are always there: made from the faces when missing).
struct Vertices {
    std::vector<engine::Vec3> positions;
    std::vector<engine::Vec3> normals;
    std::vector<std::array<float, 4>> tangents;         // xyz + w: bitangent = cross(normal, xyz) * w
    std::vector<engine::Vec2> uv0;                      // TEXCOORD_0
    std::vector<engine::Vec2> uv1;                      // TEXCOORD_1 (baked light / occlusion)
    std::vector<std::array<std::uint8_t, 4>> joints;    // JOINTS_0 (skinned meshes only), indices into Skeleton::joints
    std::vector<std::array<float, 4>> weights;          // WEIGHTS_0, summing to 1

    std::size_t size() const { return positions.size(); }
};

enum class AlphaMode { Opaque, Mask, Blend };

// An image and the UV set it is read with (0: TEXCOORD_0, 1: TEXCOORD_1).
struct TextureSlot {
    std::shared_ptr<engine::Texture> image; // RGBA8, decoded from the file's PNG; null when absent
    int uvSet = 0;
    explicit operator bool() const { return image != nullptr; }
};

// glTF metallic-roughness, as far as the game draws it.
struct Material {
    std::string name;
    engine::Color baseColorFactor{1, 1, 1, 1};
    TextureSlot baseColor;          // sRGB
    TextureSlot normal;             // tangent-space normal map
    float normalScale = 1;
    TextureSlot occlusion;          // baked ambient occlusion, red channel (usually on uv1)
    float occlusionStrength = 1;
    TextureSlot metallicRoughness;  // green = roughness, blue = metalness
    float metallic = 1;
    float roughness = 1;
    TextureSlot emissive;           // sRGB
    engine::Vec3 emissiveFactor{0, 0, 0};
    AlphaMode alphaMode = AlphaMode::Opaque;
    float alphaCutoff = 0.5f;
    bool doubleSided = false;

    bool emits() const { return emissive || emissiveFactor.x > 0 || emissiveFactor.y > 0 || emissiveFactor.z > 0; }
    // A name ending in "_Night" emits only under a dark sky (lit windows, lamp heads).
    bool emitsOnlyAtNight() const { return std::string_view(name).ends_with("_Night"); }
};

// A run of triangles drawn with one material: indices[firstIndex, firstIndex + indexCount).
struct SubMesh {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0; // a multiple of 3
    int material = 0;             // index into MeshAsset::materials (always valid)
    Bounds bounds;                // of its vertices, mesh space
};

// One level of detail: level 0 is the finest, each next one coarser.
struct Level {
    std::vector<SubMesh> subMeshes;
    std::uint32_t triangles() const;
};

// A joint's local transform (relative to its parent joint, or for a root
// joint to Skeleton::base).
struct JointTransform {
    engine::Vec3 translation{0, 0, 0};
    engine::Quat rotation{};
    engine::Vec3 scale{1, 1, 1};
};

struct Joint {
    std::string name;     // the glTF node's name
    std::string path;     // names from the topmost joint down, "Hips/Torso/ArmR"
    int parent = -1;      // index of the parent joint; parents come before their children
    JointTransform rest;  // the node's own transform in the file
    Mat4 inverseBind;     // mesh space -> joint space at bind time
};

struct Skeleton {
    std::vector<Joint> joints; // at most kMaxJoints
    Mat4 base;                 // mesh space of the root joints' parent (identity for a plain armature)
    std::vector<Mat4> restSkinning; // skinningMatrices of the rest pose (what to draw with no Animator)
    int find(std::string_view nameOrPath) const; // -1 when absent
};

enum class Interpolation { Linear, Step };
enum class ChannelPath { Translation, Rotation, Scale };

// Keys of one property of one joint, at ascending times (seconds).
struct Channel {
    int joint = 0;
    ChannelPath path = ChannelPath::Translation;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;
    std::vector<engine::Vec3> vectors;   // translation or scale keys
    std::vector<engine::Quat> rotations; // rotation keys
};

// A glTF animation, named after the Animator state that plays it.
struct Clip {
    std::string name;
    float duration = 0; // the last key's time
    std::vector<Channel> channels;
};

struct MeshAsset {
    std::string name; // the resource name, "vehicles/bus" or "vehicles/bus:WheelFL"
    Vertices vertices;
    std::vector<std::uint32_t> indices;
    std::vector<Level> levels; // at least one
    std::vector<Material> materials; // at least one (a plain white one when the file has none)
    Bounds bounds;                   // of every level, mesh space
    std::shared_ptr<const Skeleton> skeleton; // null for a rigid mesh
    std::vector<Clip> clips;

    bool skinned() const { return skeleton != nullptr; }
    const Clip* clip(std::string_view name) const;
};

// ---- Poses (headless; the GPU skins with skinningMatrices) ----

// Local transforms, one per joint of a skeleton.
struct Pose {
    std::vector<JointTransform> joints;
};

Pose restPose(const Skeleton& skeleton);
// The clip at `time` seconds (clamped to [0, duration]) over `pose`: joints
// the clip does not move keep what `pose` holds. Linear keys interpolate
// (rotations by the shorter arc), step keys hold until the next.
void sampleClip(const Clip& clip, float time, Pose& pose);
// a at t = 0, b at t = 1 (translations and scales mixed, rotations slerped).
Pose blend(const Pose& a, const Pose& b, float t);
// Each joint's transform in mesh space (Skeleton::base * parents * local).
std::vector<Mat4> jointMatrices(const Skeleton& skeleton, const Pose& pose);
// jointMatrices * inverseBind: what takes a bind-pose vertex to its posed place.
std::vector<Mat4> skinningMatrices(const Skeleton& skeleton, const Pose& pose);
// A vertex skinned on the CPU exactly as the vertex shader does it.
engine::Vec3 skinnedPosition(const MeshAsset& mesh, const std::vector<Mat4>& skinning, std::size_t vertex);

// The pose a skinned renderer shows this frame: written by its Animator in
// the Animation phase, read by the renderer.
struct SkinPose {
    std::vector<Mat4> skinning; // one per joint
    std::uint64_t revision = 0; // bumped on every change
};

} // namespace mesh
