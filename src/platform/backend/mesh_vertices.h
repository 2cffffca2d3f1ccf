#pragma once

// A mesh asset's vertices as the mesh programs read them, one interleaved
// record per vertex (no OpenGL here, so it can be tested): streams the file
// does not give are filled in (tangents along x, uv1 from uv0, all weight
// on joint 0), and the baked ambient occlusion is also sampled at every
// vertex, for the pictures that read it per vertex instead of per pixel.

#include <cstdint>
#include <vector>

#include "platform/mesh/mesh_asset.h"

namespace backend {

// Attribute 0 position, 1 normal, 2 uv0, 11 tangent, 12 uv1, 13 joints,
// 14 weights, 15 occlusion (3..10 are per instance).
struct MeshGpuVertex {
    float position[3];
    float normal[3];
    float uv0[2];
    float tangent[4];
    float uv1[2];
    std::uint8_t joints[4];
    float weights[4];
    float occlusion; // 1: open to the sky
};

std::vector<MeshGpuVertex> interleave(const mesh::MeshAsset& asset);

// An opaque material's base colour with its emission folded into the alpha
// (the strongest channel), so a picture that cannot afford a second lookup
// per pixel reads both at once; `tint` is the emission's colour (its texels'
// average, weighted by how bright they are, scaled so its largest channel
// is 1). Null when the two images do not line up (sizes, UV sets) or the
// material is not opaque.
struct GlowBase {
    std::shared_ptr<engine::Texture> image;
    engine::Vec3 tint{1, 1, 1};
};
GlowBase foldEmission(const mesh::Material& m);

// The red channel of `image` at `uv` ((0, 0) the first pixel's corner),
// filtered between the four nearest pixels, the texture repeating.
float sampleRed(const engine::Texture& image, engine::Vec2 uv);

} // namespace backend
