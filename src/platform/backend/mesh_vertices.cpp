/*
 * Turns a loaded mesh asset into plain arrays and images ready for upload. The vertex path runs in
 * two passes: the first copies the streams into interleaved records and fills gaps, the second
 * walks the triangles and samples the occlusion image at the coordinates the first pass wrote. The
 * emission path stands apart: it merges two images of one material into a new texture and leaves
 * the asset untouched.
 */
#include "platform/backend/mesh_vertices.h"

#include <algorithm>
#include <cmath>

namespace backend {

// An empty result (null image, white tint) means the images cannot be folded, so callers must test
// `image`. A material without a base image still folds, over white. Sizes must match exactly
// because texels are paired by index, with no resampling.
GlowBase foldEmission(const mesh::Material& m) {
    GlowBase out;
    const engine::Texture* e = m.emissive.image.get();
    const engine::Texture* b = m.baseColor.image.get();
    if (!e || m.alphaMode != mesh::AlphaMode::Opaque || m.emissive.uvSet != 0 || (b && m.baseColor.uvSet != 0)) return out;
    const int w = e->width, h = e->height;
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(std::max(h, 0)) * 4;
    if (w <= 0 || h <= 0 || e->rgba.size() < bytes) return out;
    if (b && (b->width != w || b->height != h || b->rgba.size() < bytes)) return out;
    auto t = std::make_shared<engine::Texture>();
    t->name = (b ? b->name : e->name) + "+glow";
    t->width = w, t->height = h;
    t->rgba.resize(bytes);
    double sum[3] = {0, 0, 0};
    for (std::size_t i = 0; i < bytes; i += 4) {
        for (int c = 0; c < 3; ++c) t->rgba[i + static_cast<std::size_t>(c)] = b ? b->rgba[i + static_cast<std::size_t>(c)] : 255;
        const std::uint8_t peak = std::max({e->rgba[i], e->rgba[i + 1], e->rgba[i + 2]});
        t->rgba[i + 3] = peak;
        for (int c = 0; c < 3; ++c) sum[c] += e->rgba[i + static_cast<std::size_t>(c)];
    }
    // Black texels add nothing to the sums, so they do not dull the tint: sums of 200, 100 and 50
    // give (1, 0.5, 0.25). An entirely black emission keeps the default white, which avoids
    // dividing by zero.
    const double top = std::max({sum[0], sum[1], sum[2]});
    if (top > 0) out.tint = {static_cast<float>(sum[0] / top), static_cast<float>(sum[1] / top), static_cast<float>(sum[2] / top)};
    out.image = std::move(t);
    return out;
}

// An unusable image or a non-finite coordinate reads as 1, which leaves a vertex unoccluded.
float sampleRed(const engine::Texture& image, engine::Vec2 uv) {
    const int w = image.width, h = image.height;
    if (w <= 0 || h <= 0 || image.rgba.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) return 1;
    if (!std::isfinite(uv.x) || !std::isfinite(uv.y)) return 1;
    // Pixel centres sit at half-pixel coordinates.
    const float x = uv.x * static_cast<float>(w) - 0.5f, y = uv.y * static_cast<float>(h) - 0.5f;
    // Floor, not truncation, keeps the blend weights in 0..1 left of the first centre: u = 0 on a
    // 4-pixel row gives x = -0.5, so fx = -1 and tx = 0.5, half the last pixel and half the first.
    const float fx = std::floor(x), fy = std::floor(y);
    const float tx = x - fx, ty = y - fy;
    auto at = [&](float px, float py) {
        // The remainder of a negative number is negative in C++, hence the second step: -1 on a
        // width of 4 gives -1, then 3.
        const int ix = static_cast<int>(((static_cast<long long>(px) % w) + w) % w);
        const int iy = static_cast<int>(((static_cast<long long>(py) % h) + h) % h);
        return static_cast<float>(image.rgba[(static_cast<std::size_t>(iy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(ix)) * 4]) / 255.0f;
    };
    const float top = at(fx, fy) * (1 - tx) + at(fx + 1, fy) * tx;
    const float bottom = at(fx, fy + 1) * (1 - tx) + at(fx + 1, fy + 1) * tx;
    return top * (1 - ty) + bottom * ty;
}

std::vector<MeshGpuVertex> interleave(const mesh::MeshAsset& asset) {
    const mesh::Vertices& v = asset.vertices;
    const std::size_t n = v.size();
    std::vector<MeshGpuVertex> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        MeshGpuVertex& g = out[i];
        const engine::Vec3 p = v.positions[i];
        const engine::Vec3 nm = i < v.normals.size() ? v.normals[i] : engine::Vec3{0, 1, 0};
        g.position[0] = p.x, g.position[1] = p.y, g.position[2] = p.z;
        g.normal[0] = nm.x, g.normal[1] = nm.y, g.normal[2] = nm.z;
        const engine::Vec2 t0 = i < v.uv0.size() ? v.uv0[i] : engine::Vec2{0, 0};
        const engine::Vec2 t1 = i < v.uv1.size() ? v.uv1[i] : t0;
        g.uv0[0] = t0.x, g.uv0[1] = t0.y;
        g.uv1[0] = t1.x, g.uv1[1] = t1.y;
        if (i < v.tangents.size()) {
            for (int k = 0; k < 4; ++k) g.tangent[k] = v.tangents[i][static_cast<std::size_t>(k)];
        } else {
            g.tangent[0] = 1, g.tangent[1] = 0, g.tangent[2] = 0, g.tangent[3] = 1;
        }
        // Both streams must reach this vertex; with one missing, the vertex follows joint 0 with
        // full weight.
        if (i < v.joints.size() && i < v.weights.size()) {
            for (int k = 0; k < 4; ++k) {
                const auto j = v.joints[i][static_cast<std::size_t>(k)];
                // A joint past the skeleton's would read past the palette: weighed as nothing.
                const bool valid = asset.skeleton && j < asset.skeleton->joints.size();
                g.joints[k] = valid ? j : 0;
                g.weights[k] = valid ? v.weights[i][static_cast<std::size_t>(k)] : 0.0f;
            }
        } else {
            g.joints[0] = g.joints[1] = g.joints[2] = g.joints[3] = 0;
            g.weights[0] = 1, g.weights[1] = g.weights[2] = g.weights[3] = 0;
        }
        g.occlusion = 1;
    }
    // Each vertex takes the occlusion of the material of a triangle it is in.
    for (const mesh::Level& level : asset.levels)
        for (const mesh::SubMesh& sm : level.subMeshes) {
            if (sm.material < 0 || static_cast<std::size_t>(sm.material) >= asset.materials.size()) continue;
            const mesh::Material& m = asset.materials[static_cast<std::size_t>(sm.material)];
            if (!m.occlusion) continue;
            const float strength = std::clamp(m.occlusionStrength, 0.0f, 1.0f);
            // Widened before adding, so a large first index plus count cannot wrap in 32 bits,
            // then cut to the indices that exist.
            const std::size_t end = std::min<std::size_t>(std::size_t{sm.firstIndex} + sm.indexCount, asset.indices.size());
            for (std::size_t k = sm.firstIndex; k < end; ++k) {
                const std::uint32_t vi = asset.indices[k];
                if (vi >= n) continue;
                // Read from the finished record, so a missing second UV set has already fallen
                // back to the first.
                const float* uv = m.occlusion.uvSet == 1 ? out[vi].uv1 : out[vi].uv0;
                // Strength fades the sample towards 1: red 0.4 at strength 0.5 gives 0.7. A vertex
                // shared by several sub-meshes or levels keeps the last value written.
                out[vi].occlusion = 1 + strength * (sampleRed(*m.occlusion.image, {uv[0], uv[1]}) - 1);
            }
        }
    return out;
}

} // namespace backend
