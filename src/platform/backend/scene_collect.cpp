#include "platform/backend/scene_collect.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "platform/engine/resources.h"

namespace backend {

using engine::Color;
using engine::Vec3;

void RenderList::clear() {
    hasCamera = false;
    directional.clear();
    local.clear();
    instances.clear();
    runs.clear();
    blobs.clear();
    shadow = {};
    casters.clear();
    casterRuns.clear();
    vehicles.clear();
    skinRows.clear();
    meshes.clear();
    lightTiles.clear();
    stats = {};
}

const mesh::SubMesh* DrawRun::part() const {
    if (!mesh || level >= mesh->levels.size()) return nullptr;
    const auto& subs = mesh->levels[level].subMeshes;
    return subMesh < subs.size() ? &subs[subMesh] : nullptr;
}

const mesh::Material* DrawRun::material() const {
    const mesh::SubMesh* s = part();
    if (!s || s->material < 0 || static_cast<std::size_t>(s->material) >= mesh->materials.size()) return nullptr;
    return &mesh->materials[static_cast<std::size_t>(s->material)];
}

SkyLook skyFor(float exposure) {
    SkyLook s;
    s.exposure = std::isfinite(exposure) ? std::max(0.0f, exposure) : 1.0f;
    const float b = std::min(s.exposure / 0.45f, 1.1f);
    s.brightness = b;
    const Vec3 dayZenith{0.23f, 0.47f, 0.86f}, dayHorizon{0.70f, 0.81f, 0.93f}, dayGround{0.42f, 0.44f, 0.45f};
    // Less light is also less colour: rain turns grey, night a dark blue-grey.
    const float saturation = std::clamp(0.35f + 0.65f * b, 0.0f, 1.0f);
    auto shade = [&](Vec3 c) {
        const float lum = 0.3f * c.x + 0.59f * c.y + 0.11f * c.z;
        Vec3 grey{lum, lum, lum * 1.08f};
        return engine::lerp(grey, c, saturation) * b;
    };
    s.night = std::clamp((0.4f - b) / 0.28f, 0.0f, 1.0f);
    s.zenith = shade(dayZenith);
    s.horizon = shade(dayHorizon);
    s.ground = shade(dayGround);
    const float lit = std::clamp(b, 0.0f, 1.0f);
    s.cloudLight = engine::lerp(s.horizon * 1.1f, Vec3{0.97f, 0.97f, 0.97f}, lit * lit);
    s.cloudCover = std::clamp(1.0f - b, 0.0f, 1.0f);
    return s;
}

namespace {

float boundingRadius(engine::MeshShape s) {
    switch (s) {
    case engine::MeshShape::Cube: return 0.8661f;
    case engine::MeshShape::Sphere: return 0.5f;
    case engine::MeshShape::Cylinder:
    case engine::MeshShape::Capsule: return 1.1181f;
    case engine::MeshShape::Plane: return 7.0711f;
    case engine::MeshShape::Quad:
    case engine::MeshShape::Cone: return 0.7072f;
    }
    return 1;
}

void localBounds(engine::MeshShape s, Vec3& lo, Vec3& hi) {
    switch (s) {
    case engine::MeshShape::Cube:
    case engine::MeshShape::Sphere:
    case engine::MeshShape::Cone: lo = {-0.5f, -0.5f, -0.5f}, hi = {0.5f, 0.5f, 0.5f}; return;
    case engine::MeshShape::Cylinder:
    case engine::MeshShape::Capsule: lo = {-0.5f, -1, -0.5f}, hi = {0.5f, 1, 0.5f}; return;
    case engine::MeshShape::Plane: lo = {-5, 0, -5}, hi = {5, 0, 5}; return;
    case engine::MeshShape::Quad: lo = {-0.5f, -0.5f, 0}, hi = {0.5f, 0.5f, 0}; return;
    }
}

// Vehicles: what the player drives, and the traffic and story cars that
// move along their paths on a body.
bool isVehicle(const engine::GameObject& o) {
    bool body = false, follower = false;
    for (auto& c : o.components())
        if (!c->destroyPending()) {
            const std::string& n = c->className();
            if (n == "CarController") return true;
            body = body || n == "Rigidbody";
            follower = follower || n == "WaypointFollower";
        }
    return body && follower;
}

// A renderer's own colour tinted by its material's "_Color".
Color tintOf(const engine::MeshRenderer& mr) {
    Color c = mr.color;
    if (mr.material && mr.material->colors.count("_Color")) {
        const Color mc = mr.material->getColor("_Color");
        c = {c.r * mc.r, c.g * mc.g, c.b * mc.b, c.a * mc.a};
    }
    return c;
}

// A vehicle's footprint and body colour from the parts right under it (the
// body, bumpers, cabin): their extent along its own axes, and the colour of
// the part that covers the most ground.
VehicleMark markOf(const engine::GameObject& o, const Mat4& world) {
    VehicleMark m;
    m.object = &o;
    m.position = world.transformPoint({0, 0, 0});
    const Vec3 f = world.transformVector({0, 0, 1});
    const float len = std::sqrt(f.x * f.x + f.z * f.z);
    if (len > 1e-4f) m.forward = {f.x / len, 0, f.z / len};
    float lox = 1e30f, hix = -1e30f, loz = 1e30f, hiz = -1e30f, widest = 0;
    for (const auto& part : o.children()) {
        if (!part->activeInHierarchy()) continue;
        const auto* mr = part->getComponent<engine::MeshRenderer>();
        if (!mr || !mr->enabled() || (!mr->mesh && mr->shape != engine::MeshShape::Cube)) continue;
        Vec3 p = part->transform().localPosition(), s = part->transform().localScale();
        if (mr->mesh) {
            // A mesh's footprint: its bounds, placed and scaled like the part.
            const auto& b = mr->mesh->bounds;
            if (b.empty) continue;
            p = p + part->transform().localRotation() * Vec3{b.centre().x * s.x, b.centre().y * s.y, b.centre().z * s.z};
            s = {s.x * b.size().x, s.y * b.size().y, s.z * b.size().z};
        }
        const float hx = std::fabs(s.x) / 2, hz = std::fabs(s.z) / 2;
        lox = std::min(lox, p.x - hx), hix = std::max(hix, p.x + hx);
        loz = std::min(loz, p.z - hz), hiz = std::max(hiz, p.z + hz);
        if (hx * hz > widest) {
            widest = hx * hz;
            const Color c = tintOf(*mr);
            m.color = {c.r, c.g, c.b, 1};
        }
    }
    if (hix > lox && hiz > loz) {
        const float k = world.maxScale();
        m.width = (hix - lox) * k, m.length = (hiz - loz) * k;
    }
    return m;
}

bool castsBlob(const engine::GameObject& o) {
    for (auto& c : o.components())
        if (!c->destroyPending()) {
            const std::string& n = c->className();
            if (n == "CarController") return true;
        }
    return false;
}

struct BlobAccumulator {
    Mat4 world;
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    bool any = false;
};

// Whether a local light can reach a sphere: within its range and, for a
// spot, inside its cone widened by the sphere's size as seen from the lamp.
// Compared as cosines: the angle to the centre is at most the half angle
// plus the sphere's angular radius (their sum stays under a half turn).
bool reaches(const LocalLight& l, Vec3 centre, float radius) {
    const Vec3 v = centre - l.position;
    const float d = v.length();
    if (d > l.range + radius) return false;
    if (!l.spot || d <= radius) return true;
    const float cosHalf = std::clamp(l.cosHalfAngle, -1.0f, 1.0f), sinHalf = std::sqrt(1 - cosHalf * cosHalf);
    const float sinWide = radius / d, cosWide = std::sqrt(1 - sinWide * sinWide);
    return engine::dot(v, l.direction) / d >= cosHalf * cosWide - sinHalf * sinWide;
}

// Metres of a face one repeat of the material's texture covers: "_TileWidth"
// across (along local x or z), "_TileHeight" up (along y; the width when
// not given). Without a width the texture spans each face once.
void textureTiling(const engine::Material& m, engine::MeshShape shape, const Mat4& world, float uv[4]) {
    const float w = m.getFloat("_TileWidth", 0.0f);
    if (w > 0) {
        const float h = m.getFloat("_TileHeight", w);
        Vec3 lo, hi;
        localBounds(shape, lo, hi);
        const Vec3 axis[3] = {world.transformVector({1, 0, 0}), world.transformVector({0, 1, 0}),
                              world.transformVector({0, 0, 1})};
        const float extent[3] = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
        const float tile[3] = {w, h > 0 ? h : w, w};
        for (int i = 0; i < 3; ++i) uv[i] = std::max(axis[i].length() * extent[i] / tile[i], 1e-3f);
    }
    uv[3] = m.getFloat("_GlowMask", 0.0f) > 0.5f ? 1.0f : 0.0f;
}

bool closedShape(engine::MeshShape s) {
    return s != engine::MeshShape::Plane && s != engine::MeshShape::Quad;
}

struct CasterFound {
    engine::MeshShape shape;
    Vec3 centre;
    float radius;
    Mat4 world;
    std::int32_t part = -1; // a mesh's sub-mesh: index into Collector::parts
    bool mirrored = false;
};

// Whether a transform turns the faces inside out (a negative scale).
bool mirrors(const Mat4& m) {
    const float det = m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
                      m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
                      m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
    return det < 0;
}

// A sub-mesh at one level of detail, with the pose it is drawn in (-1:
// rigid); alike parts share a run.
struct MeshPart {
    std::shared_ptr<const mesh::MeshAsset> asset;
    std::uint16_t level = 0, subMesh = 0;
    std::int32_t skin = -1;
};

// A run's key: see-through (bit 40), coarse (39), lit by local lights
// (38), mirrored (37, meshes only), shape (32..36), texture (0..31); a
// mesh's part has the shape bits all set and its index in the low bits.
constexpr std::uint64_t kLitKey = std::uint64_t{1} << 38;
constexpr std::uint64_t kMirroredKey = std::uint64_t{1} << 37;
constexpr std::uint64_t kMeshKey = std::uint64_t{0x1f} << 32;
bool isMeshKey(std::uint64_t key) { return (key & kMeshKey) == kMeshKey; }

struct Pending {
    std::uint64_t key;
    float depth;
    std::uint32_t index;
    const engine::MeshRenderer* renderer;
    Vec3 centre; // the bounding sphere
    float radius;
};

struct Collector {
    RenderList& out;
    const ViewSetup& setup;
    Frustum frustum;
    std::vector<Pending> pending;
    std::vector<std::shared_ptr<engine::Texture>> textures; // by index in keys
    std::vector<BlobAccumulator> blobStack;
    struct LightFound {
        const engine::Light* light;
        Vec3 position, forward;
    };
    std::vector<LightFound> lights;
    std::vector<MeshPart> parts{};
    std::map<std::tuple<const mesh::MeshAsset*, int, int, int>, std::uint32_t> partIndex{};

    std::uint32_t partOf(const std::shared_ptr<const mesh::MeshAsset>& asset, int level, int sub, int skin) {
        const auto key = std::make_tuple(asset.get(), level, sub, skin);
        auto it = partIndex.find(key);
        if (it != partIndex.end()) return it->second;
        const auto i = static_cast<std::uint32_t>(parts.size());
        parts.push_back({asset, static_cast<std::uint16_t>(level), static_cast<std::uint16_t>(sub), skin});
        partIndex.emplace(key, i);
        return i;
    }

    std::uint32_t textureIndex(const std::shared_ptr<engine::Texture>& t) {
        if (!t) return 0;
        for (std::size_t i = 0; i < textures.size(); ++i)
            if (textures[i] == t) return static_cast<std::uint32_t>(i + 1);
        textures.push_back(t);
        return static_cast<std::uint32_t>(textures.size());
    }

    float rain = 0;
    int vehicleDepth = 0; // > 0 inside a vehicle
    // Shadow casters are gathered near this point (on the level), within
    // `casterReach` metres, before the light's direction is known.
    bool gatherCasters = false;
    Vec3 casterFocus{};
    float casterReach = 0;
    std::vector<CasterFound> casters{};

    void considerCaster(const engine::MeshRenderer& mr, const Mat4& world, const Vec3& centre, float radius) {
        const float dx = centre.x - casterFocus.x, dz = centre.z - casterFocus.z;
        const float reach = casterReach + radius;
        if (dx * dx + dz * dz > reach * reach) return;
        if (tintOf(mr).a < 0.999f) return; // see-through shapes (markers) cast nothing
        casters.push_back({mr.shape, centre, radius, world});
    }

    // The rows of a skinned renderer's pose, appended once: its first joint in
    // RenderList::skinRows, or -1 when it has none to draw.
    std::int32_t addSkin(const engine::MeshRenderer& mr) {
        const auto& skeleton = mr.mesh->skeleton;
        if (!skeleton) return -1;
        const std::vector<mesh::Mat4>* m = &skeleton->restSkinning;
        if (mr.pose && mr.pose->skinning.size() == skeleton->joints.size()) m = &mr.pose->skinning;
        if (m->empty() || m->size() > static_cast<std::size_t>(mesh::kMaxJoints)) return -1;
        const auto first = static_cast<std::int32_t>(out.skinRows.size() / 12);
        for (const mesh::Mat4& j : *m)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c) out.skinRows.push_back(j.at(r, c));
        return first;
    }

    // A mesh from a file: each sub-mesh of the level its size on screen
    // picks becomes an instance of its own part, culled by its own bounds.
    std::set<const mesh::MeshAsset*> seen{};

    void addMesh(const engine::MeshRenderer& mr, const Mat4& world, const Mat4* relative) {
        const mesh::MeshAsset& asset = *mr.mesh;
        if (seen.insert(&asset).second) out.meshes.push_back(mr.mesh);
        if (asset.bounds.empty || asset.levels.empty()) return;
        const Vec3 bc = asset.bounds.centre(), bs = asset.bounds.size();
        if (relative && !blobStack.empty() && mr.castShadows) {
            BlobAccumulator& acc = blobStack.back();
            for (int i = 0; i < 8; ++i) {
                const Vec3 corner{(i & 1) ? asset.bounds.max.x : asset.bounds.min.x,
                                  (i & 2) ? asset.bounds.max.y : asset.bounds.min.y,
                                  (i & 4) ? asset.bounds.max.z : asset.bounds.min.z};
                const Vec3 p = relative->transformPoint(corner);
                acc.lo = {std::min(acc.lo.x, p.x), std::min(acc.lo.y, p.y), std::min(acc.lo.z, p.z)};
                acc.hi = {std::max(acc.hi.x, p.x), std::max(acc.hi.y, p.y), std::max(acc.hi.z, p.z)};
            }
            acc.any = true;
        }
        const float scale = world.maxScale();
        const Vec3 centre = world.transformPoint(bc);
        // A pose may reach out of the bind pose's bounds (an arm raised, a
        // step up): skinned meshes get a wider sphere.
        const float radius = bs.length() * (asset.skinned() ? 0.7f : 0.5f) * scale;
        const Color tint = tintOf(mr);
        const bool mirrored = mirrors(world);
        const int levels = static_cast<int>(std::min<std::size_t>(asset.levels.size(), mesh::kMaxLevels));
        std::int32_t skin = -2; // not yet appended
        auto skinOnce = [&] {
            if (skin == -2) skin = addSkin(mr);
            return skin;
        };
        if (gatherCasters && mr.castShadows && tint.a >= 0.999f) {
            const float dx = centre.x - casterFocus.x, dz = centre.z - casterFocus.z, reach = casterReach + radius;
            if (dx * dx + dz * dz <= reach * reach) {
                // A few texels across in the map: the first coarse level does.
                const int level = std::min(1, levels - 1);
                const auto& subs = asset.levels[static_cast<std::size_t>(level)].subMeshes;
                for (std::size_t i = 0; i < subs.size(); ++i) {
                    const mesh::Material& m = asset.materials[static_cast<std::size_t>(subs[i].material)];
                    // Glass lets the sun through; cut-out cards cast what their texture keeps.
                    if (m.alphaMode == mesh::AlphaMode::Blend || m.baseColorFactor.a < 0.999f || subs[i].indexCount == 0)
                        continue;
                    const std::int32_t sk = skinOnce();
                    if (asset.skinned() && sk < 0) continue;
                    casters.push_back({mr.shape, centre, radius, world,
                                       static_cast<std::int32_t>(partOf(mr.mesh, level, static_cast<int>(i), sk)),
                                       mirrored});
                }
            }
        }
        if (!frustum.intersectsSphere(centre, radius)) {
            ++out.stats.culled;
            return;
        }
        const float onScreen = screenRadius(centre, radius);
        if (!setup.topDown && onScreen < setup.minScreenRadius) {
            ++out.stats.culled;
            return;
        }
        if (tint.a <= 0.001f) return;
        const float coarseBelow = setup.topDown ? RenderList::kCoarseRadius : setup.coarseRadius;
        int level = 0;
        const float lod1Below = setup.topDown ? RenderList::kCoarseRadius * RenderList::kMeshLod1 : setup.meshLod1Radius;
        if (levels > 1 && onScreen <= std::max(lod1Below, coarseBelow)) level = 1;
        if (levels > 2 && onScreen <= coarseBelow) level = 2;
        const std::int32_t sk = asset.skinned() ? skinOnce() : -1;
        if (asset.skinned() && sk < 0) return;
        float fillShare = 0;
        if (vehicleDepth > 0 && out.sky.night > 0) {
            // The night fill of the vehicles near the eye, as for primitives.
            const float x = distance(centre, out.cameraPosition) / RenderList::kVehicleFillRange;
            const float fall = std::clamp(1 - x * x, 0.0f, 1.0f);
            fillShare = RenderList::kVehicleFill * out.sky.night * fall * fall;
        }
        const float glowShare = mr.glowAtNight ? out.sky.night : 1.0f;
        const auto& subs = asset.levels[static_cast<std::size_t>(level)].subMeshes;
        for (std::size_t i = 0; i < subs.size(); ++i) {
            const mesh::SubMesh& sm = subs[i];
            if (sm.indexCount == 0) continue;
            Vec3 sc = centre;
            float sr = radius;
            if (subs.size() > 1 && !sm.bounds.empty && !asset.skinned()) {
                // A posed skeleton moves its vertices out of their bind bounds:
                // skinned sub-meshes keep the whole mesh's sphere.
                sc = world.transformPoint(sm.bounds.centre());
                sr = sm.bounds.size().length() * 0.5f * scale;
                if (!frustum.intersectsSphere(sc, sr)) continue;
            }
            const mesh::Material& m = asset.materials[static_cast<std::size_t>(sm.material)];
            const Color f = m.baseColorFactor;
            const Color c{tint.r * f.r, tint.g * f.g, tint.b * f.b, tint.a * f.a};
            if (c.a <= 0.001f) continue;
            const bool transparent = m.alphaMode == mesh::AlphaMode::Blend || c.a < 0.999f;
            if (transparent && distance(sc, out.cameraPosition) < sr) continue;
            Color emission{c.r * fillShare * 0.85f, c.g * fillShare * 0.92f, c.b * fillShare, 0};
            emission.r += mr.glow.r * glowShare, emission.g += mr.glow.g * glowShare, emission.b += mr.glow.b * glowShare;
            // The material's own light: always, or only under a dark sky. An
            // emission texture is read by the program (the run's share);
            // a plain emission colour goes in with the instance.
            const float share = m.emitsOnlyAtNight() ? out.sky.night * RenderList::kNightEmission : 1.0f;
            if (!m.emissive) {
                emission.r += m.emissiveFactor.x * share, emission.g += m.emissiveFactor.y * share;
                emission.b += m.emissiveFactor.z * share;
            }
            DrawInstance d;
            std::copy(std::begin(world.m), std::end(world.m), d.model);
            d.color[0] = c.r, d.color[1] = c.g, d.color[2] = c.b, d.color[3] = std::min(c.a, 1.0f);
            // Glossiness from roughness: a rough surface keeps a faint, wide highlight.
            const float gloss = std::clamp(1.0f - m.roughness, 0.0f, 1.0f);
            d.emission[0] = emission.r, d.emission[1] = emission.g, d.emission[2] = emission.b;
            d.emission[3] = 0.05f + 0.9f * gloss * gloss;
            d.uv[0] = d.uv[1] = d.uv[2] = d.uv[3] = 0;
            const std::uint32_t part = partOf(mr.mesh, level, static_cast<int>(i), sk);
            const std::uint64_t key = (static_cast<std::uint64_t>(transparent) << 40) | kMeshKey | part |
                                      (mirrored ? kMirroredKey : 0);
            const Vec3 toEye = sc - out.cameraPosition;
            pending.push_back(
                {key, engine::dot(toEye, toEye), static_cast<std::uint32_t>(out.instances.size()), &mr, sc, sr});
            out.instances.push_back(d);
        }
    }

    void visit(const engine::GameObject& o, const Mat4& parent, Mat4* relative) {
        if (o.destroyPending() || !o.activeInHierarchy()) return;
        const auto& tr = o.transform();
        const Mat4 local = Mat4::trs(tr.localPosition(), tr.localRotation(), tr.localScale());
        const Mat4 world = parent * local;

        const bool vehicle = isVehicle(o);
        if (vehicle) {
            // The map from above shows the ground; vehicles move on it as markers.
            if (setup.topDown) return;
            out.vehicles.push_back(markOf(o, world));
        }
        const bool caster = !setup.topDown && (setup.blobShadow ? setup.blobShadow(o) : castsBlob(o));
        vehicleDepth += vehicle;
        Mat4 rel;
        Mat4* relPtr = relative;
        if (caster) {
            blobStack.push_back({world, {1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}, false});
            relPtr = &rel; // identity: the caster's own frame
        } else if (relative) {
            rel = *relative * local;
            relPtr = &rel;
        }

        for (auto& c : o.components()) {
            if (c->destroyPending() || !c->enabled()) continue;
            if (auto* mr = dynamic_cast<const engine::MeshRenderer*>(c.get())) addRenderer(*mr, world, relPtr, caster);
            else if (auto* l = dynamic_cast<const engine::Light*>(c.get()))
                lights.push_back({l, world.transformPoint({0, 0, 0}), world.transformVector({0, 0, 1}).normalized()});
            else if (auto* rf = dynamic_cast<const engine::Rainfall*>(c.get()))
                rain = std::max(rain, std::clamp(rf->intensity, 0.0f, 1.0f));
        }
        for (auto& child : o.children()) visit(*child, world, relPtr);
        vehicleDepth -= vehicle;

        if (caster) {
            BlobAccumulator acc = blobStack.back();
            blobStack.pop_back();
            if (acc.any) {
                const Vec3 centre{(acc.lo.x + acc.hi.x) / 2, acc.lo.y + 0.04f, (acc.lo.z + acc.hi.z) / 2};
                const Vec3 size{(acc.hi.x - acc.lo.x) * 1.4f, 1, (acc.hi.z - acc.lo.z) * 1.25f};
                DrawInstance d{};
                const Mat4 m = acc.world * Mat4::translation(centre) * Mat4::scaling(size);
                std::copy(std::begin(m.m), std::end(m.m), d.model);
                d.color[3] = 0.6f;
                out.blobs.push_back(d);
            }
        }
    }

    // The radius a sphere shows on screen, in half-heights of the view.
    float screenRadius(const Vec3& centre, float radius) const {
        const Mat4& vp = out.viewProjection;
        const float w = vp.at(3, 0) * centre.x + vp.at(3, 1) * centre.y + vp.at(3, 2) * centre.z + vp.at(3, 3);
        return radius * std::fabs(out.projection.at(1, 1)) / std::max(w, 1e-3f);
    }

    void addRenderer(const engine::MeshRenderer& mr, const Mat4& world, const Mat4* relative, bool) {
        ++out.stats.renderers;
        if (mr.mesh) {
            addMesh(mr, world, relative);
            return;
        }
        if (relative && !blobStack.empty() && mr.castShadows) {
            Vec3 lo, hi;
            localBounds(mr.shape, lo, hi);
            BlobAccumulator& acc = blobStack.back();
            for (int i = 0; i < 8; ++i) {
                const Vec3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
                const Vec3 p = relative->transformPoint(corner);
                acc.lo = {std::min(acc.lo.x, p.x), std::min(acc.lo.y, p.y), std::min(acc.lo.z, p.z)};
                acc.hi = {std::max(acc.hi.x, p.x), std::max(acc.hi.y, p.y), std::max(acc.hi.z, p.z)};
            }
            acc.any = true;
        }
        const Vec3 centre = world.transformPoint({0, 0, 0});
        const float radius = boundingRadius(mr.shape) * world.maxScale();
        if (gatherCasters && mr.castShadows && closedShape(mr.shape)) considerCaster(mr, world, centre, radius);
        if (!frustum.intersectsSphere(centre, radius)) {
            ++out.stats.culled;
            return;
        }
        const float onScreen = screenRadius(centre, radius);
        if (!setup.topDown && onScreen < setup.minScreenRadius) {
            ++out.stats.culled;
            return;
        }
        const Color c = tintOf(mr);
        std::shared_ptr<engine::Texture> tex;
        float gloss = 0.1f;
        Color emission{0, 0, 0, 0};
        float uv[4] = {0, 0, 0, 0};
        if (const auto& m = mr.material) {
            tex = m->getTexture("_MainTex");
            if (tex && (tex->width <= 0 || tex->height <= 0 ||
                        tex->rgba.size() < static_cast<std::size_t>(tex->width) * static_cast<std::size_t>(tex->height) * 4))
                tex = nullptr; // a texture without its pixels draws plain
            gloss = std::clamp(m->getFloat("_Glossiness", gloss), 0.0f, 1.0f);
            if (m->colors.count("_EmissionColor")) emission = m->getColor("_EmissionColor");
            if (tex) textureTiling(*m, mr.shape, world, uv);
        }
        if (c.a <= 0.001f) return;
        const bool transparent = c.a < 0.999f;
        // A see-through shape round the eye (a marker the camera passes
        // through) would tint the whole view: it is left out.
        if (transparent && distance(centre, out.cameraPosition) < radius) return;
        if (vehicleDepth > 0 && out.sky.night > 0) {
            // At night a soft fill travels with the eye and lights the
            // vehicles near it from every side (the moon alone leaves the
            // back the camera follows nearly black); the road, the town and
            // the sky keep their dark.
            const float x = distance(centre, out.cameraPosition) / RenderList::kVehicleFillRange;
            const float fall = std::clamp(1 - x * x, 0.0f, 1.0f);
            const float k = RenderList::kVehicleFill * out.sky.night * fall * fall;
            // A little cooler than the lit colour, like the moonlight.
            emission.r += c.r * k * 0.85f, emission.g += c.g * k * 0.92f, emission.b += c.b * k;
        }
        const float glowShare = mr.glowAtNight ? out.sky.night : 1.0f;
        emission.r += mr.glow.r * glowShare, emission.g += mr.glow.g * glowShare, emission.b += mr.glow.b * glowShare;
        DrawInstance d;
        std::copy(std::begin(world.m), std::end(world.m), d.model);
        d.color[0] = c.r, d.color[1] = c.g, d.color[2] = c.b, d.color[3] = std::min(c.a, 1.0f);
        d.emission[0] = emission.r, d.emission[1] = emission.g, d.emission[2] = emission.b, d.emission[3] = gloss;
        std::copy(std::begin(uv), std::end(uv), d.uv);
        const float coarseBelow = setup.topDown ? RenderList::kCoarseRadius : setup.coarseRadius;
        const bool coarse = hasCoarseDetail(mr.shape) && onScreen <= coarseBelow;
        const std::uint64_t key = (static_cast<std::uint64_t>(transparent) << 40) |
                                  (static_cast<std::uint64_t>(coarse) << 39) |
                                  (static_cast<std::uint64_t>(mr.shape) << 32) | textureIndex(tex);
        const Vec3 toEye = centre - out.cameraPosition;
        pending.push_back(
            {key, engine::dot(toEye, toEye), static_cast<std::uint32_t>(out.instances.size()), &mr, centre, radius});
        out.instances.push_back(d);
    }
};

void fitShadows(RenderList& out, const ViewSetup& setup, std::vector<CasterFound>& found,
                const std::vector<MeshPart>& parts) {
    const Vec3 forward{-out.view.at(2, 0), -out.view.at(2, 1), -out.view.at(2, 2)};
    out.shadow = fitShadowMap(out.cameraPosition, forward, out.directional[0].direction, setup.shadow);
    if (!out.shadow.valid) return;
    std::erase_if(found, [&](const CasterFound& c) { return !out.shadow.touches(c.centre, c.radius); });
    // By shape or mesh part; small round shapes take their coarse mesh (a few texels across).
    auto coarse = [](const CasterFound& c) { return c.part < 0 && hasCoarseDetail(c.shape) && c.radius < 2.0f; };
    auto key = [&](const CasterFound& c) {
        return c.part >= 0 ? (std::int64_t{1} << 40) + c.part * 2 + c.mirrored
                           : static_cast<std::int64_t>(c.shape) * 2 + coarse(c);
    };
    std::stable_sort(found.begin(), found.end(), [&](const CasterFound& x, const CasterFound& y) { return key(x) < key(y); });
    for (std::size_t i = 0; i < found.size(); ++i) {
        DrawInstance d{};
        std::copy(std::begin(found[i].world.m), std::end(found[i].world.m), d.model);
        out.casters.push_back(d);
        if (i == 0 || key(found[i]) != key(found[i - 1])) {
            DrawRun r;
            r.shape = found[i].shape;
            r.detail = coarse(found[i]) ? MeshDetail::Coarse : MeshDetail::Fine;
            r.first = static_cast<std::uint32_t>(i);
            if (found[i].part >= 0) {
                const MeshPart& mp = parts[static_cast<std::size_t>(found[i].part)];
                r.mesh = mp.asset, r.level = mp.level, r.subMesh = mp.subMesh, r.skin = mp.skin;
                r.mirrored = found[i].mirrored;
            }
            out.casterRuns.push_back(r);
        }
        ++out.casterRuns.back().count;
    }
    // A vehicle on the map casts its own shadow: its blob goes, except near
    // the map's edge, where the shadow fades out.
    std::erase_if(out.blobs, [&](const DrawInstance& b) {
        return out.shadow.covers({b.model[12], b.model[13], b.model[14]}, 0.2f);
    });
}

} // namespace

void collectScene(engine::Engine& engine, const ViewSetup& setup, RenderList& out) {
    out.clear();
    const float exposure = engine.resources().skybox()->getFloat("_Exposure", 1.0f);
    out.sky = skyFor(exposure);
    if (!setup.topDown) {
        auto clouds = engine.resources().skybox()->getTexture("_MainTex");
        if (clouds && clouds->width > 0 && clouds->height > 0 &&
            clouds->rgba.size() >= static_cast<std::size_t>(clouds->width) * static_cast<std::size_t>(clouds->height) * 4)
            out.sky.clouds = std::move(clouds);
    }
    const float b = out.sky.brightness;
    const Vec3 mid = (out.sky.zenith + out.sky.horizon) * 0.5f;
    // Under a dark sky the moon and the town's glow keep a floor of cool
    // light, and the eye opens up a little (a gain on what is lit, not on the sky).
    const Vec3 moon{0.075f, 0.09f, 0.14f};
    out.exposure = setup.topDown ? 1.0f : 1.0f + 0.2f * out.sky.night;
    out.ambientSky = engine::lerp(mid * 0.5f, moon, out.sky.night);
    out.ambientGround = engine::lerp(out.sky.ground * 0.4f, moon * 0.6f, out.sky.night);
    out.time = engine.time().time;
    out.fogColor = out.sky.horizon;
    out.fogDensity = setup.topDown ? 0.0f : 0.0012f + 0.006f * std::max(0.0f, 1 - b);

    if (setup.topDown) {
        const engine::Quat q = engine::Quat::lookRotation({0, -1, 0}, {0, 0, 1});
        const Vec3 eye = setup.topDownCentre + Vec3{0, 400, 0};
        const float r = setup.topDownRange;
        out.view = Mat4::view(eye, q);
        const float up = setup.topDownShift;
        out.projection = Mat4::orthographic(-r * setup.aspect, r * setup.aspect, up - r, up + r, 1, 1000);
        out.cameraPosition = eye;
        out.hasCamera = true;
    } else if (engine::Camera* cam = engine::Camera::active(engine)) {
        const auto& t = cam->transform();
        out.cameraPosition = t.position();
        out.view = Mat4::view(out.cameraPosition, t.rotation());
        const float n = std::max(cam->nearPlane, 0.01f);
        const float f = std::max(cam->farPlane, n + 0.1f);
        out.projection = Mat4::perspective(cam->fieldOfView, setup.aspect, n, f);
        out.clearColor = cam->clearColor;
        out.hasCamera = true;
    }
    if (!out.hasCamera) return;
    out.viewProjection = out.projection * out.view;

    Collector col{out, setup, Frustum::fromMatrix(out.viewProjection), {}, {}, {}, {}};
    col.pending.reserve(out.instances.capacity());
    if (setup.shadowMap && !setup.topDown) {
        const Vec3 forward{-out.view.at(2, 0), -out.view.at(2, 1), -out.view.at(2, 2)};
        col.gatherCasters = true;
        col.casterFocus = shadowFocus(out.cameraPosition, forward, setup.shadow.ahead);
        // The map's square seen from any side, and what a tall caster off
        // its edge throws into it.
        col.casterReach = setup.shadow.radius * 1.415f + 40;
    }
    const Mat4 identity;
    for (auto& root : engine.roots()) col.visit(*root, identity, nullptr);
    out.rain = setup.topDown ? 0.0f : col.rain;

    // Lights: the strongest directional ones; the local ones nearest the eye.
    std::vector<Collector::LightFound> dirs, locals;
    auto strength = [&](const engine::Light& l) { return l.intensity * (l.atNight ? out.sky.night : 1.0f); };
    for (auto& l : col.lights) {
        if (strength(*l.light) <= 0) continue;
        // Local lights that reach nothing in view are left out.
        if (l.light->type != engine::LightType::Directional && !col.frustum.intersectsSphere(l.position, l.light->range))
            continue;
        (l.light->type == engine::LightType::Directional ? dirs : locals).push_back(l);
    }
    std::stable_sort(dirs.begin(), dirs.end(), [](auto& x, auto& y) { return x.light->intensity > y.light->intensity; });
    for (std::size_t i = 0; i < dirs.size() && i < RenderList::kMaxDirectional; ++i) {
        const auto& l = dirs[i];
        const float k = l.light->intensity;
        out.directional.push_back({l.forward, {l.light->color.r * k, l.light->color.g * k, l.light->color.b * k}});
    }
    const Vec3 eye = out.cameraPosition;
    auto reach = [&](const Collector::LightFound& l) { return distance(l.position, eye) - std::max(l.light->range, 0.0f); };
    std::stable_sort(locals.begin(), locals.end(), [&](auto& x, auto& y) { return reach(x) < reach(y); });
    std::size_t lamps = 0;
    for (std::size_t i = 0; i < locals.size() && out.local.size() < RenderList::kMaxLocal; ++i) {
        const auto& l = locals[i];
        if (l.light->range <= 0) continue;
        // Every light costs every pixel: the nearest few street lamps light
        // their pools, the farther ones show only their glow.
        if (l.light->atNight && ++lamps > RenderList::kMaxLamps) continue;
        LocalLight ll;
        const float k = strength(*l.light);
        ll.position = l.position;
        ll.range = l.light->range;
        ll.color = {l.light->color.r * k, l.light->color.g * k, l.light->color.b * k};
        ll.spot = l.light->type == engine::LightType::Spot;
        ll.direction = l.forward;
        ll.cosHalfAngle = std::cos(std::clamp(l.light->spotAngle, 1.0f, 179.0f) * 0.5f * engine::kDeg2Rad);
        out.local.push_back(ll);
    }
    if (setup.topDown) {
        // A map reads the same by day, in rain and at night: it is lit like
        // a clear noon, whatever the scene's weather and headlights.
        const SkyLook day = skyFor(0.45f);
        out.ambientSky = (day.zenith + day.horizon) * 0.25f;
        out.ambientGround = day.ground * 0.4f;
        out.directional.assign(1, {Vec3{0.2f, -1, 0.3f}.normalized(), {0.85f, 0.85f, 0.82f}});
        out.local.clear();
    }
    out.stats.lights = static_cast<int>(out.directional.size() + out.local.size());
    // Each instance lists the lights that can reach its sphere and meet it
    // on screen, and the screen's tiles where each may shine: a pixel pays
    // only for the lights on both. What no local light reaches is drawn
    // apart, by a program without them.
    static_assert(RenderList::kMaxLocal <= 8, "a bit per light, eight to a tile");
    out.lightTiles.fill(out.local, out.view, out.projection);
    for (Pending& q : col.pending) {
        const std::uint32_t onScreen = out.lightTiles.meeting(q.centre, q.radius);
        std::uint32_t count = 0, mask = 0;
        for (std::size_t j = 0; j < out.local.size() && count < setup.lightsPerInstance; ++j)
            if ((onScreen >> j & 1u) && reaches(out.local[j], q.centre, q.radius)) mask |= 1u << j, ++count;
        out.instances[q.index].lights = mask;
        if (mask) q.key |= kLitKey;
    }

    // Runs: opaque grouped by shape, detail, texture and whether local lights
    // reach them, each near to far; transparent far to near.
    auto& p = col.pending;
    std::sort(p.begin(), p.end(), [](const Pending& x, const Pending& y) {
        const bool tx = x.key >> 40, ty = y.key >> 40;
        if (tx != ty) return !tx;
        if (tx) return x.depth > y.depth;
        if (x.key != y.key) return x.key < y.key;
        return x.depth < y.depth;
    });
    std::vector<DrawInstance> sorted;
    sorted.reserve(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        sorted.push_back(out.instances[p[i].index]);
        // (A skinned part has its renderer's pose in its key: a run of its own.)
        if (i == 0 || p[i].key != p[i - 1].key) {
            DrawRun r;
            r.shape = p[i].renderer->shape;
            r.detail = (p[i].key >> 39) & 1 ? MeshDetail::Coarse : MeshDetail::Fine;
            const auto ti = static_cast<std::uint32_t>(p[i].key & 0xffffffffu);
            if (isMeshKey(p[i].key)) {
                const MeshPart& mp = col.parts[ti];
                r.mesh = mp.asset, r.level = mp.level, r.subMesh = mp.subMesh, r.skin = mp.skin;
                r.mirrored = (p[i].key & kMirroredKey) != 0;
                if (const mesh::Material* m = r.material())
                    r.emission = m->emitsOnlyAtNight() ? out.sky.night * RenderList::kNightEmission : 1.0f;
            } else if (ti) {
                r.texture = col.textures[ti - 1];
            }
            r.first = static_cast<std::uint32_t>(i);
            r.transparent = (p[i].key >> 40) != 0;
            r.lit = (p[i].key & kLitKey) != 0;
            out.runs.push_back(r);
        }
        ++out.runs.back().count;
    }
    out.instances.swap(sorted);
    // Opaque runs go by their nearest instance, near to far too: what is in
    // front covers what is behind it before that is shaded, whichever shape
    // or mesh each is (a software rasterizer pays for every hidden pixel).
    {
        std::vector<float> nearest(out.runs.size(), 0.0f);
        std::size_t opaque = 0, at = 0;
        for (std::size_t r = 0; r < out.runs.size(); ++r) {
            if (!out.runs[r].transparent) opaque = r + 1;
            nearest[r] = p[at].depth;
            at += out.runs[r].count;
        }
        std::vector<std::size_t> order(opaque);
        for (std::size_t r = 0; r < opaque; ++r) order[r] = r;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return nearest[x] < nearest[y]; });
        std::vector<DrawRun> runs;
        runs.reserve(out.runs.size());
        for (std::size_t r : order) runs.push_back(std::move(out.runs[r]));
        for (std::size_t r = opaque; r < out.runs.size(); ++r) runs.push_back(std::move(out.runs[r]));
        out.runs.swap(runs);
    }
    out.stats.runs = static_cast<int>(out.runs.size());

    if (setup.topDown) return;
    // Under a grey or dark sky the sun casts no shadow worth its cost: the
    // blobs stay.
    if (col.gatherCasters && !out.directional.empty() && out.sky.brightness >= 0.7f) fitShadows(out, setup, col.casters, col.parts);

    // A flash of lightning (a directional light far above its usual
    // strength) lights the sky and the air too.
    float sun = 0;
    for (const auto& d : out.directional) sun += std::max({d.color.x, d.color.y, d.color.z});
    const float flash = std::clamp((sun - 1.5f) * 0.12f, 0.0f, 0.45f);
    if (flash > 0) {
        const Vec3 white{0.85f, 0.88f, 0.95f};
        out.sky.zenith = engine::lerp(out.sky.zenith, white, flash * 0.6f);
        out.sky.horizon = engine::lerp(out.sky.horizon, white, flash);
        out.fogColor = out.sky.horizon;
    }
}

} // namespace backend
