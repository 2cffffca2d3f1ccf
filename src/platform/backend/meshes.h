#pragma once

// Primitive shapes as triangle meshes, built in code. Sizes follow the
// scene files' conventions: a unit cube, a sphere of diameter 1, a cylinder
// and a capsule 2 high and 1 across, a 10 x 10 ground plane facing up, a
// unit quad facing -z, and a cone 1 high and 1 across, all centred on the
// object's origin.

#include <cstdint>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/render.h"

namespace backend {

struct MeshVertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices; // triangles, counter-clockwise seen from outside
    engine::Vec3 boundsMin, boundsMax;  // local axis-aligned bounds
};

// How finely round shapes are divided: Fine up close, Coarse for shapes a
// few dozen pixels across (the same outline to the eye, a fifth of the
// triangles). Boxes, planes and quads are the same at both.
enum class MeshDetail { Fine, Coarse };
bool hasCoarseDetail(engine::MeshShape shape);

MeshData buildMesh(engine::MeshShape shape, MeshDetail detail = MeshDetail::Fine);
// A flat disc of radius 0.5 in the xz plane, facing up (blob shadows, radar).
MeshData buildDisc(int segments = 24);

} // namespace backend
