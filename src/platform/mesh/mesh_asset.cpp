/*
 * Poses a jointed mesh and works out where its vertices end up, with the matrix, bounds and name
 * lookup code that this needs. A pose starts as the skeleton's rest pose, clips are sampled over
 * it, and two poses may be blended. The pose then becomes one matrix per joint by walking the
 * hierarchy, and multiplying by the inverse bind matrices gives what skinnedPosition applies to a
 * vertex. Matrices act on column vectors, so in a product the right-hand factor applies first.
 * Nothing is cached between calls: poses and matrices belong to the caller.
 */
#include "platform/mesh/mesh_asset.h"

#include <algorithm>
#include <cmath>

namespace mesh {

using engine::Quat;
using engine::Vec3;

namespace {

// Quaternion arithmetic kept here, so the pose code needs nothing but the
// engine's plain value types.
Quat normalise(const Quat& q) {
    const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A near-zero quaternion has no direction to keep, and dividing by its length would give huge
    // or non-finite values, so a default Quat is returned.
    if (l < 1e-12f) return {};
    return {q.x / l, q.y / l, q.z / l, q.w / l};
}

Quat slerpShort(const Quat& a, const Quat& bIn, float t) {
    Quat b = bIn;
    float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation. A negative dot product means the two lie on opposite halves
    // of the sphere, so flipping b makes the blend take the shorter way round.
    if (c < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        c = -c;
    }
    // Close to 1 the angle's sine nears zero and the division below loses precision, so nearly
    // equal rotations are mixed linearly and brought back to unit length.
    if (c > 0.9995f)
        return normalise({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
    const float th = std::acos(std::min(c, 1.0f));
    const float s = std::sin(th);
    const float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Vec3 mix(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

// The key pair around `time`: keys i and i + 1 with the fraction between them.
void locate(const std::vector<float>& times, float time, std::size_t& i, float& f) {
    const std::size_t n = times.size();
    if (n < 2 || time <= times.front()) {
        i = 0, f = 0;
        return;
    }
    if (time >= times.back()) {
        i = n - 1, f = 0;
        return;
    }
    const auto it = std::upper_bound(times.begin(), times.end(), time);
    i = static_cast<std::size_t>(it - times.begin()) - 1;
    const float span = times[i + 1] - times[i];
    f = span > 0 ? (time - times[i]) / span : 0;
}

} // namespace

// Scales first, then rotates, then translates: each column of the rotation is multiplied by one
// scale component. The rotation formula assumes a unit quaternion, which is why jointMatrices
// normalises before calling. The bottom row stays as Mat4's default constructor leaves it.
Mat4 Mat4::trs(const Vec3& t, const Quat& q, const Vec3& s) {
    Mat4 r;
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    r.at(0, 0) = (1 - 2 * (y * y + z * z)) * s.x;
    r.at(0, 1) = 2 * (x * y - z * w) * s.y;
    r.at(0, 2) = 2 * (x * z + y * w) * s.z;
    r.at(1, 0) = 2 * (x * y + z * w) * s.x;
    r.at(1, 1) = (1 - 2 * (x * x + z * z)) * s.y;
    r.at(1, 2) = 2 * (y * z - x * w) * s.z;
    r.at(2, 0) = 2 * (x * z - y * w) * s.x;
    r.at(2, 1) = 2 * (y * z + x * w) * s.y;
    r.at(2, 2) = (1 - 2 * (x * x + y * y)) * s.z;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

// The bottom row is not used and there is no divide by w, so this suits affine matrices only.
Vec3 Mat4::transformPoint(const Vec3& p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

Vec3 Mat4::transformVector(const Vec3& v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

// The determinant of the upper 3x3 part, negative when the matrix mirrors: a scale of (-1, 1, 1)
// gives -1.
float Mat4::determinant3() const {
    return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
           at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
           at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
}

bool Mat4::inverse(Mat4& out) const {
    // Gauss-Jordan elimination with partial pivoting.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = at(r, c);
            a[r][c + 4] = r == c ? 1 : 0;
        }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        // No usable pivot is left in this column, so the matrix counts as singular. `out` has not
        // been written at this point and keeps its old value.
        if (std::fabs(a[pivot][c]) < 1e-12) return false;
        if (pivot != c)
            for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[pivot][k]);
        const double d = a[c][c];
        for (int k = 0; k < 8; ++k) a[c][k] /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const double f = a[r][c];
            if (f == 0) continue;
            for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.at(r, c) = static_cast<float>(a[r][c + 4]);
    return true;
}

void Bounds::add(const Vec3& p) {
    if (empty) {
        min = max = p;
        empty = false;
        return;
    }
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void Bounds::add(const Bounds& b) {
    // An empty box's corners are not real points and must not widen this one.
    if (b.empty) return;
    add(b.min);
    add(b.max);
}

std::uint32_t Level::triangles() const {
    std::uint32_t n = 0;
    // Divided per submesh, so leftover indices never combine across submeshes: 7 and 8 indices
    // give 2 + 2 triangles, not 5.
    for (const SubMesh& s : subMeshes) n += s.indexCount / 3;
    return n;
}

// All paths are tried before any name, so an exact path wins even over an earlier joint whose
// plain name matches. Among equal names the first joint is returned, and -1 means none.
int Skeleton::find(std::string_view nameOrPath) const {
    for (std::size_t i = 0; i < joints.size(); ++i)
        if (joints[i].path == nameOrPath) return static_cast<int>(i);
    for (std::size_t i = 0; i < joints.size(); ++i)
        if (joints[i].name == nameOrPath) return static_cast<int>(i);
    return -1;
}

// The pointer refers into `clips`, so it is valid only while the mesh lives and that vector is
// unchanged.
const Clip* MeshAsset::clip(std::string_view clipName) const {
    for (const Clip& c : clips)
        if (c.name == clipName) return &c;
    return nullptr;
}

Pose restPose(const Skeleton& skeleton) {
    Pose p;
    p.joints.reserve(skeleton.joints.size());
    for (const Joint& j : skeleton.joints) p.joints.push_back(j.rest);
    return p;
}

// Overwrites only what the clip's channels drive; everything else in `pose` keeps its value, so
// the caller should pass a filled pose such as restPose's. Time does not loop: it is held within 0
// and the duration, and NaN or infinity counts as 0.
void sampleClip(const Clip& clip, float time, Pose& pose) {
    const float t = std::clamp(std::isfinite(time) ? time : 0.0f, 0.0f, clip.duration);
    for (const Channel& ch : clip.channels) {
        if (ch.joint < 0 || static_cast<std::size_t>(ch.joint) >= pose.joints.size() || ch.times.empty()) continue;
        std::size_t i;
        float f;
        locate(ch.times, t, i, f);
        // With no fraction, the mixes below return key i's value until the next key is reached.
        if (ch.interpolation == Interpolation::Step) f = 0;
        // On the last key there is no following one, so it is paired with itself.
        const std::size_t next = std::min(i + 1, ch.times.size() - 1);
        JointTransform& jt = pose.joints[static_cast<std::size_t>(ch.joint)];
        switch (ch.path) {
        case ChannelPath::Translation: jt.translation = mix(ch.vectors[i], ch.vectors[next], f); break;
        case ChannelPath::Scale: jt.scale = mix(ch.vectors[i], ch.vectors[next], f); break;
        case ChannelPath::Rotation: jt.rotation = slerpShort(ch.rotations[i], ch.rotations[next], f); break;
        }
    }
}

Pose blend(const Pose& a, const Pose& b, float t) {
    // Poses of different sizes cannot be matched joint by joint, so the nearer one is returned
    // whole.
    if (a.joints.size() != b.joints.size()) return t < 0.5f ? a : b;
    const float k = std::clamp(t, 0.0f, 1.0f);
    Pose out;
    out.joints.resize(a.joints.size());
    for (std::size_t i = 0; i < a.joints.size(); ++i) {
        out.joints[i].translation = mix(a.joints[i].translation, b.joints[i].translation, k);
        out.joints[i].scale = mix(a.joints[i].scale, b.joints[i].scale, k);
        out.joints[i].rotation = slerpShort(a.joints[i].rotation, b.joints[i].rotation, k);
    }
    return out;
}

// Each result is the joint's transform with all its ancestors applied. One forward pass is enough
// only because a parent must come before its children in `joints`; otherwise its entry would be
// read before being computed. Roots hang from `skeleton.base`, and joints beyond the pose's end
// use their rest transform.
std::vector<Mat4> jointMatrices(const Skeleton& skeleton, const Pose& pose) {
    std::vector<Mat4> world(skeleton.joints.size());
    for (std::size_t i = 0; i < skeleton.joints.size(); ++i) {
        const Joint& j = skeleton.joints[i];
        const JointTransform& l = i < pose.joints.size() ? pose.joints[i] : j.rest;
        const Mat4 local = Mat4::trs(l.translation, normalise(l.rotation), l.scale);
        const Mat4& parent = j.parent >= 0 ? world[static_cast<std::size_t>(j.parent)] : skeleton.base;
        world[i] = parent * local;
    }
    return world;
}

std::vector<Mat4> skinningMatrices(const Skeleton& skeleton, const Pose& pose) {
    std::vector<Mat4> m = jointMatrices(skeleton, pose);
    // The inverse bind matrix applies first, taking a vertex from bind space into the joint's own
    // space, from where the posed joint matrix carries it out again.
    for (std::size_t i = 0; i < m.size(); ++i) m[i] = m[i] * skeleton.joints[i].inverseBind;
    return m;
}

Vec3 skinnedPosition(const MeshAsset& mesh, const std::vector<Mat4>& skinning, std::size_t vertex) {
    const Vec3 p = mesh.vertices.positions.at(vertex);
    // A vertex without joint data is not skinned and stays where it is.
    if (mesh.vertices.joints.size() <= vertex || mesh.vertices.weights.size() <= vertex) return p;
    const auto& js = mesh.vertices.joints[vertex];
    const auto& ws = mesh.vertices.weights[vertex];
    Vec3 out{0, 0, 0};
    // Sums the position as moved by up to four joints, each scaled by its weight. Weights are used
    // as stored, and the share of a skipped joint is not spread over the others, so they need to
    // add up to 1: weights 0.75 and 0.25 place the vertex a quarter of the way from the first
    // joint's result to the second's.
    for (int k = 0; k < 4; ++k) {
        if (ws[static_cast<std::size_t>(k)] == 0) continue;
        const std::size_t j = js[static_cast<std::size_t>(k)];
        if (j >= skinning.size()) continue;
        out += skinning[j].transformPoint(p) * ws[static_cast<std::size_t>(k)];
    }
    return out;
}

} // namespace mesh
