/*
 * Turns the bytes of a binary glTF file into a mesh in the engine's axes: vertices, indices per
 * level of detail and material, textures, and for a skinned mesh a skeleton with its clips.
 * Parsing comes first: the raw layout is checked, tinygltf reads it, and the node tree is linked
 * into a GltfFile. A Builder then walks the nodes, builds the skeleton before the vertices that
 * refer to its joints, and appends the primitives. One parsed file can serve several builds, which
 * share its decoded images. Problems are thrown inside and leave the public functions as a null
 * result with an error text.
 */
#include "platform/mesh/gltf_loader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include "platform/web/image.h"

namespace mesh {

using engine::Quat;
using engine::Vec2;
using engine::Vec3;

namespace {

// Limits that keep a damaged or hostile file from asking for much memory.
constexpr std::size_t kMaxJsonBytes = std::size_t(8) << 20;
// The total is tested before a primitive's vertices are appended, so the streams never grow past
// it. The limit of 1,048,576 also keeps vertex numbers well inside the 32 bits an index has.
constexpr std::size_t kMaxVertices = std::size_t(1) << 20;  // in one mesh, every level together
// 6,291,456 indices, which are 2,097,152 whole triangles.
constexpr std::size_t kMaxIndices = std::size_t(3) << 21;
constexpr std::size_t kMaxNodes = 1u << 16;
// Bounds both the walk up the parents in linkNodes and the recursion of Builder::walk, which takes
// one stack frame per level of nesting.
constexpr std::size_t kMaxDepth = 128;
// 16,777,216 pixels, for example four images of 2048 x 2048. The total counts an image once,
// however many materials use it.
constexpr long kMaxImagePixelsPerFile = 16L << 20;
constexpr std::size_t kMaxKeys = std::size_t(1) << 20; // animation keys in a file

// An error whose text is ready to show: the callers of fail() put the file's label in front
// themselves, so the catch blocks pass this text on unchanged, while they add the label to other
// exceptions.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Never returns, so the code after a failed check may rely on what was checked.
[[noreturn]] void fail(const std::string& what) { throw LoadError(what); }

std::string str(std::size_t v) { return std::to_string(v); }
std::string str(int v) { return std::to_string(v); }

// ---- the engine's axes ----
// glTF is right-handed, the engine left-handed: x is mirrored.
Vec3 axisPoint(double x, double y, double z) {
    // The point (1, 2, 3) becomes (-1, 2, 3). Normals, tangents and translation keys go through
    // here too, since the mirror has no offset and treats directions and points alike.
    return {static_cast<float>(-x), static_cast<float>(y), static_cast<float>(z)};
}
// A rotation under the mirror turns the other way about the mirrored axis.
Quat axisRotation(double x, double y, double z, double w) {
    // A turn about x keeps its sense and turns about y and z reverse: 90 degrees about y, (0,
    // 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707), which is -90 degrees.
    Quat q{static_cast<float>(x), static_cast<float>(-y), static_cast<float>(-z), static_cast<float>(w)};
    const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Written as !(l > ...) so that a NaN length is caught as well as a zero one. Such a rotation
    // becomes the default Quat instead of an error, which is why buildClips tests only its vector
    // keys for finite values.
    if (!(l > 1e-12f) || !std::isfinite(l)) return {};
    return {q.x / l, q.y / l, q.z / l, q.w / l};
}
// C * m * C with C = diag(-1, 1, 1, 1).
Mat4 axisMatrix(const Mat4& m) {
    // The mirror on the left negates row 0 and the one on the right negates column 0. The corner
    // element is negated twice and so keeps its sign, while the x translation at (0, 3) changes
    // its sign once.
    Mat4 r = m;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            if ((row == 0) != (col == 0)) r.at(row, col) = -m.at(row, col);
    return r;
}

// A single NaN or infinity in a matrix would spread to every vertex placed by it, so matrices are
// tested when they are read.
bool finite(const Mat4& m) {
    for (float v : m.m)
        if (!std::isfinite(v)) return false;
    return true;
}

// ---- accessors ----

std::size_t componentSize(int type) {
    // Bytes per component, 0 for a type not listed. GltfFile::view compares the type with the
    // caller's list before it uses this size, so a 0 does not get into its arithmetic as long as
    // the lists name only types handled here.
    switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    default: return 0;
    }
}

// Numbers per element, 0 for shapes not listed. A shape newly allowed in a Want must be added here
// and in typeName, or its elements would count as 0 bytes long in the range checks.
std::size_t componentCount(int type) {
    switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4: return 4;
    case TINYGLTF_TYPE_MAT4: return 16;
    default: return 0;
    }
}

// A checked view of one accessor's elements in its buffer.
struct View {
    // Points into the model's buffer and owns nothing: a View is valid only while its GltfFile
    // lives and the buffer's data is not resized.
    const std::uint8_t* base = nullptr;
    std::size_t count = 0;
    // Bytes from one element to the next. It is at least the element's size, and more when several
    // attributes are interleaved in one buffer view.
    std::size_t stride = 0;
    std::size_t components = 0;
    int componentType = 0;
    bool normalized = false;

    // Reads component c of element i as a double, which holds each of the component types exactly.
    // Neither argument is checked: i must be below count and c below the number of components,
    // which GltfFile::view has shown to lie inside the buffer.
    double component(std::size_t i, std::size_t c) const {
        const std::uint8_t* p = base + i * stride + c * componentSize(componentType);
        switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            // Copied rather than read through a cast pointer, because the offset and stride come
            // from the file and need not be aligned for the type.
            std::memcpy(&f, p, 4);
            return f;
        }
        // Normalized integers become fractions of the largest value: byte 255 gives 1.0 and 51
        // gives 0.2. Without the flag the number itself is returned, as joint numbers and indices
        // need.
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? p[0] / 255.0 : p[0];
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            const auto v = static_cast<std::int8_t>(p[0]);
            // Signed types have one more negative value than positive ones: -128 / 127 is about
            // -1.008, so it is held at -1 and both -128 and -127 mean -1.
            return normalized ? std::max(v / 127.0, -1.0) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? v / 65535.0 : v;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            std::int16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? std::max(v / 32767.0, -1.0) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default: return 0;
        }
    }
    // Passes through a double without loss, since a double represents every 32-bit whole number
    // exactly.
    std::uint32_t index(std::size_t i) const { return static_cast<std::uint32_t>(component(i, 0)); }
    float f(std::size_t i, std::size_t c) const { return static_cast<float>(component(i, c)); }
};

// What an accessor may hold where it is used.
struct Want {
    // Initializer lists do not own their elements. A Want written in braces inside a call to
    // view() is good until that call ends, and must not be stored for later.
    std::initializer_list<int> types;          // TINYGLTF_TYPE_*
    std::initializer_list<int> components;     // TINYGLTF_COMPONENT_TYPE_*
};

const char* typeName(int type) {
    switch (type) {
    case TINYGLTF_TYPE_SCALAR: return "SCALAR";
    case TINYGLTF_TYPE_VEC2: return "VEC2";
    case TINYGLTF_TYPE_VEC3: return "VEC3";
    case TINYGLTF_TYPE_VEC4: return "VEC4";
    case TINYGLTF_TYPE_MAT4: return "MAT4";
    default: return "an unknown type";
    }
}

// ---- the parsed file ----

} // namespace

// A parsed file, read by any number of buildMesh calls. It is const to them except for the image
// cache and its pixel count, which textureImage changes through a const reference without a lock,
// so builds from the same file must not run at the same time.
class GltfFile {
public:
    std::string label;
    tinygltf::Model model;
    // Decoded on first use and shared by every mesh built from the file.
    mutable std::vector<std::shared_ptr<engine::Texture>> images; // per glTF image, null when unused
    // Runs over all meshes built from the file, not per mesh, because the cache keeps each image
    // once it is decoded.
    mutable long pixels = 0;                                      // decoded so far
    // Filled by linkNodes, which proves that each node has at most one parent and that no chain of
    // parents loops. The loops that climb through this list end only because of that.
    std::vector<int> parent;                              // per node, -1 for a root
    // The number of ancestors, 0 for a root. buildSkeleton sorts by it to put parents before their
    // children.
    std::vector<int> depth;

    View view(int accessor, const Want& want, const std::string& what) const;
    Mat4 localMatrix(int node) const;
    Mat4 globalMatrix(int node) const;
};

namespace {

// Names a node for an error text: node "Wheel", or node 7 when it has no name. The index is not
// checked, so callers test it first.
std::string nodeName(const GltfFile& f, int node) {
    const std::string& n = f.model.nodes[static_cast<std::size_t>(node)].name;
    return n.empty() ? "node " + str(node) : "node \"" + n + "\"";
}

// A node's translation, rotation and scale in engine axes; a part the file leaves out keeps
// JointTransform's default. The lists are indexed without a test, because linkNodes has refused
// any length other than 3, 4 and 3.
JointTransform localTransform(const tinygltf::Node& n, const std::string& label, int index) {
    JointTransform t;
    // Clips replace a joint's translation, rotation and scale one by one, which a single matrix
    // does not offer. Ordinary nodes may have a matrix, since localMatrix handles that case before
    // it comes here.
    if (!n.matrix.empty()) fail(label + ": joint node " + str(index) + " has a matrix; joints need translation, rotation and scale");
    if (!n.translation.empty()) t.translation = axisPoint(n.translation[0], n.translation[1], n.translation[2]);
    if (!n.rotation.empty()) t.rotation = axisRotation(n.rotation[0], n.rotation[1], n.rotation[2], n.rotation[3]);
    // The scale is not mirrored: stretching along x is the same whichever way x points.
    if (!n.scale.empty())
        t.scale = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2])};
    return t;
}

} // namespace

// Checks an accessor against its use and its buffer, then returns a View whose elements can be
// read without further bounds tests. The order matters: the type tests come before the sizes
// computed from them, and each index is tested before it is followed. `what` only names the use in
// error texts.
View GltfFile::view(int accessor, const Want& want, const std::string& what) const {
    const auto& acc = model.accessors;
    if (accessor < 0 || static_cast<std::size_t>(accessor) >= acc.size())
        fail(label + ": " + what + " names accessor " + str(accessor) + ", which does not exist");
    const tinygltf::Accessor& a = acc[static_cast<std::size_t>(accessor)];
    const std::string name = "accessor " + str(accessor) + " (" + what + ")";
    if (a.sparse.isSparse) fail(label + ": " + name + " is sparse, which is not supported");
    if (std::find(want.types.begin(), want.types.end(), a.type) == want.types.end())
        fail(label + ": " + name + " is " + typeName(a.type) + ", which does not fit");
    if (std::find(want.components.begin(), want.components.end(), a.componentType) == want.components.end())
        fail(label + ": " + name + " has component type " + str(a.componentType) + ", which does not fit");
    if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= model.bufferViews.size())
        fail(label + ": " + name + " names buffer view " + str(a.bufferView) + ", which does not exist");
    const tinygltf::BufferView& bv = model.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (bv.buffer < 0 || static_cast<std::size_t>(bv.buffer) >= model.buffers.size())
        fail(label + ": buffer view " + str(a.bufferView) + " names buffer " + str(bv.buffer) + ", which does not exist");
    const std::size_t bufferSize = model.buffers[static_cast<std::size_t>(bv.buffer)].data.size();
    // The length is compared with what is left after the offset, so no sum can wrap. The first
    // test must come first, or the subtraction itself would wrap below zero.
    if (bv.byteOffset > bufferSize || bv.byteLength > bufferSize - bv.byteOffset)
        fail(label + ": buffer view " + str(a.bufferView) + " reaches past the end of its buffer");
    const std::size_t elem = componentSize(a.componentType) * componentCount(a.type);
    // A stride of 0 means the elements are packed: three floats then give a stride of 12.
    const std::size_t stride = bv.byteStride ? bv.byteStride : elem;
    // A stride below the element's size would make neighbours overlap. This also keeps stride
    // above 0, as elem is for the types handled here, so it can be divided by below.
    if (stride < elem || stride > 252)
        fail(label + ": buffer view " + str(a.bufferView) + " has a stride of " + str(stride) + " for elements of " +
             str(elem) + " bytes");
    // Refused first because the next test subtracts 1 from count, and because callers rely on at
    // least one element. The last element needs only its own bytes, not a full stride: with 48
    // bytes, 12-byte elements and stride 16, (48 - 12) / 16 = 2, so 3 elements fit (the last ends
    // at 44) and 4 do not.
    if (a.count == 0) fail(label + ": " + name + " is empty");
    // count * stride must fit in the view: checked by division, so no product overflows.
    if (a.byteOffset > bv.byteLength || elem > bv.byteLength - a.byteOffset ||
        (a.count - 1) > (bv.byteLength - a.byteOffset - elem) / stride)
        fail(label + ": " + name + " holds " + str(a.count) + " elements, more than its buffer view's " +
             str(bv.byteLength) + " bytes can");
    View v;
    v.base = model.buffers[static_cast<std::size_t>(bv.buffer)].data.data() + bv.byteOffset + a.byteOffset;
    v.count = a.count;
    v.stride = stride;
    v.components = componentCount(a.type);
    v.componentType = a.componentType;
    v.normalized = a.normalized;
    return v;
}

// The node's transform relative to its parent, in engine axes, from either form glTF allows. The
// node index must be valid and linkNodes must have run, since the 16 numbers of a matrix are read
// without testing their count.
Mat4 GltfFile::localMatrix(int node) const {
    const tinygltf::Node& n = model.nodes[static_cast<std::size_t>(node)];
    Mat4 m;
    if (!n.matrix.empty()) {
        // glTF stores a matrix column by column, and the numbers are copied in that order, so this
        // depends on Mat4::m being laid out the same way. The inverse bind matrices are read
        // likewise.
        for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
        m = axisMatrix(m);
    } else {
        const JointTransform t = localTransform(n, label, node);
        m = Mat4::trs(t.translation, t.rotation, t.scale);
    }
    if (!finite(m)) fail(label + ": " + nodeName(*this, node) + " has a transform that is not finite");
    return m;
}

// From the node's own space to the scene's. Each ancestor multiplies on the left, so the node's
// own transform acts first and the root's last. Nothing is cached: every call climbs to the root
// again.
Mat4 GltfFile::globalMatrix(int node) const {
    Mat4 m = localMatrix(node);
    for (int p = parent[static_cast<std::size_t>(node)]; p >= 0; p = parent[static_cast<std::size_t>(p)])
        m = localMatrix(p) * m;
    return m;
}

namespace {

// ---- checks made on the JSON before the parser runs ----
// The parser takes buffer views at their word when it hands embedded images
// over, so every view is checked against its buffer first.
void checkLayout(const std::uint8_t* data, std::size_t size, const std::string& label) {
    // 20 bytes are the 12-byte file header and the first chunk's 8-byte header, so the fixed
    // positions 4 to 16 read below are all inside the data.
    if (size < 20) fail(label + ": too short for a glTF binary file (" + str(size) + " bytes)");
    if (std::memcmp(data, "glTF", 4) != 0) fail(label + ": not a glTF binary file (wrong magic)");
    // Reads 4 bytes without a bounds test; each caller first makes sure that at + 4 is within the
    // data. The copy avoids unaligned reads.
    auto u32 = [&](std::size_t at) {
        std::uint32_t v;
        std::memcpy(&v, data + at, 4);
        return v;
    };
    if (u32(4) != 2) fail(label + ": glTF binary version " + std::to_string(u32(4)) + ", only version 2 is read");
    // Lengths are widened to 64 bits, so sums such as 20 + jsonLength cannot wrap as they could
    // with 32. The header's length, not the size of the data, bounds the chunks from here on; it
    // may be smaller than size, and bytes after it are ignored.
    const std::uint64_t length = u32(8);
    if (length > size) fail(label + ": truncated (the header says " + std::to_string(length) + " bytes, the file has " + str(size) + ")");
    const std::uint64_t jsonLength = u32(12);
    if (u32(16) != 0x4E4F534Au) fail(label + ": the first chunk is not JSON");
    if (20 + jsonLength > length) fail(label + ": the JSON chunk is truncated");
    // Tested before the JSON is parsed, since the parsed tree can take several times the memory of
    // its text.
    if (jsonLength > kMaxJsonBytes) fail(label + ": the JSON chunk is larger than " + str(kMaxJsonBytes >> 20) + " MiB");
    std::uint64_t binLength = 0;
    const std::uint64_t binAt = 20 + jsonLength;
    // The binary chunk is optional. With 100 bytes of JSON, binAt is 120: a file of length 120 has
    // no such chunk and binLength stays 0, which then refuses any non-empty buffer without a uri.
    if (binAt < length) {
        if (binAt + 8 > length) fail(label + ": the binary chunk's header is truncated");
        binLength = u32(static_cast<std::size_t>(binAt));
        if (u32(static_cast<std::size_t>(binAt + 4)) != 0x004E4942u) fail(label + ": the second chunk is not binary data");
        if (binAt + 8 + binLength > length) fail(label + ": the binary chunk is truncated");
    }

    // The last argument turns exceptions off, so bad JSON comes back as a discarded value and gets
    // a message with the file's label.
    nlohmann::json doc = nlohmann::json::parse(data + 20, data + 20 + jsonLength, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) fail(label + ": the JSON chunk is not a JSON object");
    // Reads an optional size: an absent key gives the fallback, while a negative number, a
    // fraction or a string is an error. Without this a negative offset could turn into a huge
    // unsigned one.
    auto sizeOf = [&](const nlohmann::json& o, const char* key, std::uint64_t fallback) -> std::uint64_t {
        if (!o.is_object() || !o.contains(key)) return fallback;
        const auto& v = o[key];
        if (!v.is_number_unsigned()) fail(label + ": \"" + key + "\" is not a whole number at least 0");
        return v.get<std::uint64_t>();
    };
    std::vector<std::uint64_t> bufferSizes;
    if (doc.contains("buffers")) {
        if (!doc["buffers"].is_array()) fail(label + ": \"buffers\" is not a list");
        for (const auto& b : doc["buffers"]) {
            if (!b.is_object()) fail(label + ": a buffer is not an object");
            // Only data: uris, which hold their bytes in the JSON itself, are let through. This
            // keeps the parser from being asked to open other files by a name found in this one.
            if (b.contains("uri") && !(b["uri"].is_string() && b["uri"].get_ref<const std::string&>().starts_with("data:")))
                fail(label + ": a buffer names an outside file; meshes keep their data inside the .glb");
            const std::uint64_t n = sizeOf(b, "byteLength", 0);
            if (!b.contains("uri") && n > binLength)
                fail(label + ": buffer of " + std::to_string(n) + " bytes is longer than the binary chunk (" +
                     std::to_string(binLength) + ")");
            // Mainly for data: buffers, which the test above does not cover: their bytes are
            // written out as text inside the file, so they cannot number more than the file's own.
            if (n > length) fail(label + ": a buffer of " + std::to_string(n) + " bytes in a file of " + std::to_string(length));
            bufferSizes.push_back(n);
        }
    }
    if (doc.contains("bufferViews")) {
        if (!doc["bufferViews"].is_array()) fail(label + ": \"bufferViews\" is not a list");
        std::size_t i = 0;
        for (const auto& v : doc["bufferViews"]) {
            // The fallback is the largest number there is, so a view that names no buffer fails
            // the range test just below instead of quietly using buffer 0.
            const std::uint64_t b = sizeOf(v, "buffer", std::numeric_limits<std::uint64_t>::max());
            const std::uint64_t off = sizeOf(v, "byteOffset", 0), len = sizeOf(v, "byteLength", 0);
            if (b >= bufferSizes.size()) fail(label + ": buffer view " + str(i) + " names a buffer that does not exist");
            // For a buffer of 100 bytes, offset 90 with length 20 fails because only 10 bytes are
            // left. The subtraction cannot wrap, as an offset past the end has already failed.
            if (off > bufferSizes[b] || len > bufferSizes[b] - off)
                fail(label + ": buffer view " + str(i) + " reaches past the end of its buffer");
            ++i;
        }
    }
    if (doc.contains("images")) {
        if (!doc["images"].is_array()) fail(label + ": \"images\" is not a list");
        // Refused here, before the parser sees it, so images come only from buffer views.
        for (const auto& im : doc["images"])
            if (im.is_object() && im.contains("uri")) fail(label + ": an image names an outside file; embed it in the .glb");
    }
    // The node count is limited here because linkNodes climbs from every node to its root, and its
    // work grows with the count times the depth.
    if (doc.contains("nodes") && doc["nodes"].is_array() && doc["nodes"].size() > kMaxNodes)
        fail(label + ": more than " + str(kMaxNodes) + " nodes");
}

// The parser hands every embedded image here; the bytes are decoded later,
// only for images a material uses.
bool keepImageBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                    void*) {
    // Only the decoded pixels are left empty. Returning true tells the parser that the image is
    // fine; false would make it refuse the file even if no material uses the image. textureImage
    // later finds the bytes through the image's buffer view.
    image->image.clear();
    return true;
}

// Fills parent and depth and checks what the rest of the code takes for granted about nodes: valid
// children, one parent each, no loops, transforms of the right length, and mesh and skin numbers
// that exist. It must run before any matrix or mesh is asked for.
void linkNodes(GltfFile& f) {
    const auto& nodes = f.model.nodes;
    f.parent.assign(nodes.size(), -1);
    for (std::size_t i = 0; i < nodes.size(); ++i)
        for (int c : nodes[i].children) {
            if (c < 0 || static_cast<std::size_t>(c) >= nodes.size())
                fail(f.label + ": " + nodeName(f, static_cast<int>(i)) + " has child " + str(c) + ", which does not exist");
            // Also catches a child listed twice by the same node. With one parent per node the
            // tree walk meets a node at most once from a given start, so its mesh is not added
            // twice.
            if (f.parent[static_cast<std::size_t>(c)] != -1 || static_cast<std::size_t>(c) == i)
                fail(f.label + ": " + nodeName(f, c) + " has more than one parent");
            f.parent[static_cast<std::size_t>(c)] = static_cast<int>(i);
        }
    f.depth.assign(nodes.size(), -1);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Walk up; a loop never reaches a root, so the walk is cut at the node count.
        int d = 0;
        for (int p = f.parent[i]; p >= 0; p = f.parent[static_cast<std::size_t>(p)]) {
            // Among n nodes without a loop, a node has at most n - 1 ancestors. Three nodes in a
            // ring count to 4, which is more than 3, and fail. In larger files kMaxDepth is the
            // bound, so 128 ancestors pass and 129 do not.
            if (++d > static_cast<int>(std::min(nodes.size(), kMaxDepth)))
                fail(f.label + ": " + nodeName(f, static_cast<int>(i)) + " is in a loop of nodes or nested too deep");
        }
        f.depth[i] = d;
        const auto& n = nodes[i];
        // An empty list means that the node does not give this part; any other length must be
        // exact, because localMatrix and localTransform read fixed positions.
        if (!n.matrix.empty() && n.matrix.size() != 16) fail(f.label + ": " + nodeName(f, static_cast<int>(i)) + " has a matrix of " + str(n.matrix.size()) + " numbers");
        if (!n.translation.empty() && n.translation.size() != 3) fail(f.label + ": " + nodeName(f, static_cast<int>(i)) + " has a translation of " + str(n.translation.size()) + " numbers");
        if (!n.rotation.empty() && n.rotation.size() != 4) fail(f.label + ": " + nodeName(f, static_cast<int>(i)) + " has a rotation of " + str(n.rotation.size()) + " numbers");
        if (!n.scale.empty() && n.scale.size() != 3) fail(f.label + ": " + nodeName(f, static_cast<int>(i)) + " has a scale of " + str(n.scale.size()) + " numbers");
        // -1 means none. After this, build() can use the mesh and skin numbers of a node as
        // indices without testing the upper end again.
        if (n.mesh >= static_cast<int>(f.model.meshes.size()) || n.mesh < -1)
            fail(f.label + ": " + nodeName(f, static_cast<int>(i)) + " names mesh " + str(n.mesh) + ", which does not exist");
        if (n.skin >= static_cast<int>(f.model.skins.size()) || n.skin < -1)
            fail(f.label + ": " + nodeName(f, static_cast<int>(i)) + " names skin " + str(n.skin) + ", which does not exist");
    }
}

// Compares the signature at the start of every PNG. The length is tested first, so short data is
// not read past its end.
bool isPng(const std::uint8_t* p, std::size_t n) {
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return n >= 8 && std::memcmp(p, sig, 8) == 0;
}

// The image behind texture `index`, decoded once.
std::shared_ptr<engine::Texture> textureImage(const GltfFile& f, int texture) {
    if (texture < 0 || static_cast<std::size_t>(texture) >= f.model.textures.size())
        fail(f.label + ": a material names texture " + str(texture) + ", which does not exist");
    // The cache below is keyed by this image number, not by the texture, so two textures over the
    // same image share one decoded Texture.
    const int source = f.model.textures[static_cast<std::size_t>(texture)].source;
    if (source < 0 || static_cast<std::size_t>(source) >= f.model.images.size())
        fail(f.label + ": texture " + str(texture) + " has no image in a format the game reads (PNG)");
    auto& slot = f.images[static_cast<std::size_t>(source)];
    if (slot) return slot;
    const tinygltf::Image& im = f.model.images[static_cast<std::size_t>(source)];
    const std::string what = "image " + str(source) + (im.name.empty() ? "" : " (\"" + im.name + "\")");
    if (im.bufferView < 0 || static_cast<std::size_t>(im.bufferView) >= f.model.bufferViews.size())
        fail(f.label + ": " + what + " is not embedded in a buffer view");
    const tinygltf::BufferView& bv = f.model.bufferViews[static_cast<std::size_t>(im.bufferView)];
    // at() throws if the buffer number is out of range, and buildMesh turns that into an error
    // text like any other exception.
    const auto& buf = f.model.buffers.at(static_cast<std::size_t>(bv.buffer)).data;
    if (bv.byteOffset > buf.size() || bv.byteLength > buf.size() - bv.byteOffset)
        fail(f.label + ": " + what + " reaches past the end of its buffer");
    const std::uint8_t* bytes = buf.data() + bv.byteOffset;
    // The bytes themselves decide, not the stated type: a JPEG labelled as a PNG is refused here.
    // The stated type serves only the message.
    if (!isPng(bytes, bv.byteLength))
        fail(f.label + ": " + what + " is " + (im.mimeType.empty() ? std::string("not a PNG") : im.mimeType) +
             "; only PNG images are read");
    std::string why;
    auto tex = web::decodeImage(bytes, bv.byteLength, &why, web::ImageBounds::square(kMaxImageSide));
    if (!tex) fail(f.label + ": " + what + ": " + why);
    // Added up after decoding, when the size is known; a single image is bounded by kMaxImageSide
    // passed to the decoder. Multiplying as long keeps the product from being computed in the type
    // of width.
    f.pixels += long(tex->width) * long(tex->height);
    if (f.pixels > kMaxImagePixelsPerFile) fail(f.label + ": its images hold more than " + std::to_string(kMaxImagePixelsPerFile >> 20) + " million pixels in all");
    tex->name = f.label + "#" + (im.name.empty() ? str(source) : im.name);
    // The file's bytes of the image (a few percent of its pixels) stay, so a
    // window can let the pixels go once uploaded and decode them again.
    auto png = std::make_shared<const std::vector<std::uint8_t>>(bytes, bytes + bv.byteLength);
    // The function holds its own shared copy of the PNG bytes, so a texture can restore itself
    // after the GltfFile is gone. The size is compared before rgba is replaced: on failure or a
    // mismatch it returns false and leaves the texture as it was.
    tex->restorePixels = [png](engine::Texture& t) {
        std::string ignored;
        auto again = web::decodeImage(png->data(), png->size(), &ignored, web::ImageBounds::square(kMaxImageSide));
        if (!again || again->width != t.width || again->height != t.height) return false;
        t.rgba = std::move(again->rgba);
        return true;
    };
    // Stored last, so an image that failed a check above is not left in the cache for a later
    // material.
    slot = tex;
    return tex;
}

// An unset texture (index below 0) is normal and gives an empty slot. A texture that is named but
// cannot be used is an error, so a damaged file does not load with a silently untextured surface.
TextureSlot slotOf(const GltfFile& f, int texture, int texCoord) {
    TextureSlot s;
    if (texture < 0) return s;
    if (texCoord < 0 || texCoord > 1) fail(f.label + ": a material reads texture " + str(texture) + " with TEXCOORD_" + str(texCoord) + "; only 0 and 1 exist");
    s.image = textureImage(f, texture);
    s.uvSet = texCoord;
    return s;
}

// Holds a factor in 0 to 1, so 1.5 becomes 1. NaN and infinity become 1, which leaves the value it
// is multiplied with unchanged; they are tested apart because std::clamp would let NaN through.
float clampFactor(double v) { return std::isfinite(v) ? static_cast<float>(std::clamp(v, 0.0, 1.0)) : 1.0f; }

// Copies one glTF material, decoding the images it names on the way. The index must exist:
// Builder::material tests it. Factors that are out of range or not finite are repaired, while a
// bad texture or an unknown alpha mode fails the whole mesh.
Material materialOf(const GltfFile& f, int index) {
    const tinygltf::Material& m = f.model.materials[static_cast<std::size_t>(index)];
    Material out;
    out.name = m.name;
    const auto& pbr = m.pbrMetallicRoughness;
    if (pbr.baseColorFactor.size() == 4)
        out.baseColorFactor = {clampFactor(pbr.baseColorFactor[0]), clampFactor(pbr.baseColorFactor[1]),
                               clampFactor(pbr.baseColorFactor[2]), clampFactor(pbr.baseColorFactor[3])};
    out.baseColor = slotOf(f, pbr.baseColorTexture.index, pbr.baseColorTexture.texCoord);
    out.metallicRoughness = slotOf(f, pbr.metallicRoughnessTexture.index, pbr.metallicRoughnessTexture.texCoord);
    out.metallic = clampFactor(pbr.metallicFactor);
    out.roughness = clampFactor(pbr.roughnessFactor);
    out.normal = slotOf(f, m.normalTexture.index, m.normalTexture.texCoord);
    // Not clamped like the other factors: a scale above 1 deepens the relief, and a negative one
    // turns it over.
    out.normalScale = std::isfinite(m.normalTexture.scale) ? static_cast<float>(m.normalTexture.scale) : 1.0f;
    out.occlusion = slotOf(f, m.occlusionTexture.index, m.occlusionTexture.texCoord);
    out.occlusionStrength = clampFactor(m.occlusionTexture.strength);
    out.emissive = slotOf(f, m.emissiveTexture.index, m.emissiveTexture.texCoord);
    if (m.emissiveFactor.size() == 3) {
        // Emission may exceed 1 to glow, up to 1000. A value that is not finite becomes 0, so bad
        // data adds no light.
        auto e = [](double v) { return std::isfinite(v) ? static_cast<float>(std::clamp(v, 0.0, 1000.0)) : 0.0f; };
        out.emissiveFactor = {e(m.emissiveFactor[0]), e(m.emissiveFactor[1]), e(m.emissiveFactor[2])};
    }
    if (m.alphaMode == "MASK") out.alphaMode = AlphaMode::Mask;
    else if (m.alphaMode == "BLEND") out.alphaMode = AlphaMode::Blend;
    else if (!m.alphaMode.empty() && m.alphaMode != "OPAQUE")
        fail(f.label + ": material \"" + m.name + "\" has alpha mode \"" + m.alphaMode + "\"");
    out.alphaCutoff = std::isfinite(m.alphaCutoff) ? static_cast<float>(m.alphaCutoff) : 0.5f;
    out.doubleSided = m.doubleSided;
    return out;
}

// ---- building one mesh ----

int lodSuffix(const std::string& name, std::string* base = nullptr) {
    // Gives k for a name ending in _LOD1 to _LOD9, else 0, and then leaves *base alone.
    // "Body_LOD2" gives 2 with base "Body". "Body_LOD12" gives 0, since only one digit is
    // recognised, and so does a bare "_LOD1", which has no name before the suffix.
    for (int k = 1; k <= 9; ++k) {
        const std::string suffix = "_LOD" + std::to_string(k);
        if (name.size() > suffix.size() && name.ends_with(suffix)) {
            if (base) *base = name.substr(0, name.size() - suffix.size());
            return k;
        }
    }
    return 0;
}

// A mesh node met on the walk, with what decides its levels.
struct Instance {
    int node = 0;
    // Takes points from the node's own space to the mesh's, in engine axes. For a skinned node
    // addPrimitive ignores it.
    Mat4 world;                 // node -> mesh space
    int tag = 0;                // the _LODk of its nearest suffixed ancestor-or-self (0: none)
    // The key into Builder::copies by which drawnAt finds the other copies of the same part.
    std::string stem;           // that ancestor's name without the suffix
    std::set<int> replacedAt;   // untagged: the k of its own _LODk copies
};

// The state of one mesh being built. Its steps depend on each other: build() fills copies before
// walking, the walk must finish before the skin is known, and the skeleton must exist before any
// primitive is added. Use a Builder for one build only, since the result is moved out of it.
struct Builder {
    const GltfFile& file;
    std::string name;
    MeshAsset out;
    // The key -1 is a real entry: all primitives without a material share one called "Default".
    std::map<int, int> materialIndex; // glTF material (-1: none) -> out.materials
    std::map<std::string, std::set<int>> copies; // base name -> the k of its _LODk nodes
    int skin = -1;
    // Empty when the mesh has no skin. During buildSkeleton it holds positions in the skin's own
    // list, and only at the end is it changed to the sorted joint numbers that clips and vertices
    // store.
    std::vector<int> jointOfNode;     // node -> joint index in out.skeleton (-1)

    const std::string& label() const { return file.label; }

    // Gives the mesh's own number for a glTF material, adding it on first use. out.materials thus
    // holds only materials that this mesh uses, in the order met: a mesh that uses only glTF
    // material 5 has it as 0.
    int material(int gltf) {
        if (gltf >= static_cast<int>(file.model.materials.size()) || gltf < -1)
            fail(label() + ": a primitive names material " + str(gltf) + ", which does not exist");
        if (auto it = materialIndex.find(gltf); it != materialIndex.end()) return it->second;
        out.materials.push_back(gltf < 0 ? Material{} : materialOf(file, gltf));
        if (gltf < 0) out.materials.back().name = "Default";
        return materialIndex[gltf] = static_cast<int>(out.materials.size()) - 1;
    }

    // A coarse copy stands in for its node's own mesh only: the node's
    // children (wheels under a body) are drawn at every level unless they have
    // copies of their own. Everything under a copy belongs to its level.
    void walk(int node, const Mat4& parentWorld, int tag, const std::string& stem, std::vector<Instance>& found,
              std::size_t depth) {
        if (depth > kMaxDepth) fail(label() + ": nodes nested too deep");
        const tinygltf::Node& n = file.model.nodes[static_cast<std::size_t>(node)];
        const Mat4 world = parentWorld * file.localMatrix(node);
        // `own` is kept apart from `base`, because lodSuffix writes it even when the node already
        // lies under a copy and the outer stem must stay.
        std::string base = stem, own;
        // The first suffixed node on the way down decides; suffixes below it are ignored. A
        // "Bolt_LOD2" under "Body_LOD1" keeps tag 1 and stem "Body".
        if (const int k = lodSuffix(n.name, &own); k > 0 && tag == 0) tag = k, base = own;
        if (n.mesh >= 0) {
            Instance in{node, world, tag, tag ? base : std::string(), {}};
            // Only an untagged node looks for copies of itself, and by its exact name: "Body"
            // finds the set {1, 2} when "Body_LOD1" and "Body_LOD2" exist.
            if (tag == 0)
                if (auto it = copies.find(n.name); it != copies.end()) in.replacedAt = it->second;
            found.push_back(std::move(in));
        }
        for (int c : n.children) walk(c, world, tag, tag ? base : std::string(), found, depth + 1);
    }

    // Whether an instance is drawn at `level`.
    bool drawnAt(const Instance& in, int level) const {
        // Take "Body" with copies 1 and 3. Level 0 draws "Body" itself, levels 1 and 2 draw copy
        // 1, and level 3 draws copy 3. An untagged node without copies has an empty set here and
        // is drawn at every level.
        if (in.tag == 0) {
            for (int k : in.replacedAt)
                if (k <= level) return false;
            return true;
        }
        if (in.tag > level) return false;
        // The coarsest copy not above the level stands for it.
        auto it = copies.find(in.stem);
        if (it == copies.end()) return true;
        // The largest k not above the level wins, so exactly one tag of a stem is drawn at each
        // level and two copies do not overlap.
        int best = 0;
        for (int k : it->second)
            if (k <= level) best = std::max(best, k);
        return in.tag == best;
    }

    // Builds out.skeleton from a glTF skin, with parents before children. `reroot` takes scene
    // space to mesh space. Until the end, two numberings are in use: i counts in the skin's list,
    // as the file's matrices and vertices do, and k counts in the sorted list that the mesh
    // stores.
    void buildSkeleton(int skinIndex, const Mat4& reroot) {
        const tinygltf::Skin& s = file.model.skins[static_cast<std::size_t>(skinIndex)];
        if (s.joints.empty()) fail(label() + ": skin " + str(skinIndex) + " has no joints");
        if (s.joints.size() > static_cast<std::size_t>(kMaxJoints))
            fail(label() + ": skin " + str(skinIndex) + " has " + str(s.joints.size()) + " joints, more than the " +
                 str(kMaxJoints) + " supported");
        const std::size_t nodes = file.model.nodes.size();
        jointOfNode.assign(nodes, -1);
        for (std::size_t i = 0; i < s.joints.size(); ++i) {
            const int j = s.joints[i];
            if (j < 0 || static_cast<std::size_t>(j) >= nodes)
                fail(label() + ": skin " + str(skinIndex) + " names joint node " + str(j) + ", which does not exist");
            // A joint named twice would need two numbers in jointOfNode, which has room for one
            // per node.
            if (jointOfNode[static_cast<std::size_t>(j)] != -1)
                fail(label() + ": skin " + str(skinIndex) + " names " + nodeName(file, j) + " twice");
            jointOfNode[static_cast<std::size_t>(j)] = static_cast<int>(i);
        }
        // Parents first: joints ordered by depth (stable, so the file's order breaks ties).
        std::vector<int> order(s.joints.size());
        // order maps new to old and newIndex maps old to new. For a skin listing hand, hip, arm at
        // depths 3, 1, 2, order is {1, 2, 0} and newIndex is {2, 0, 1}: the hip becomes joint 0,
        // the arm 1 and the hand 2.
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return file.depth[static_cast<std::size_t>(s.joints[static_cast<std::size_t>(a)])] <
                   file.depth[static_cast<std::size_t>(s.joints[static_cast<std::size_t>(b)])];
        });
        std::vector<int> newIndex(s.joints.size());
        for (std::size_t k = 0; k < order.size(); ++k) newIndex[static_cast<std::size_t>(order[k])] = static_cast<int>(k);

        // A skin without these matrices is allowed, and each joint then keeps a default Mat4. When
        // they are given there may be more than there are joints, but not fewer.
        std::vector<Mat4> inverseBind(s.joints.size());
        if (s.inverseBindMatrices >= 0) {
            const View v = file.view(s.inverseBindMatrices, {{TINYGLTF_TYPE_MAT4}, {TINYGLTF_COMPONENT_TYPE_FLOAT}},
                                     "inverse bind matrices");
            if (v.count < s.joints.size())
                fail(label() + ": skin " + str(skinIndex) + " has " + str(v.count) + " inverse bind matrices for " +
                     str(s.joints.size()) + " joints");
            for (std::size_t i = 0; i < s.joints.size(); ++i) {
                Mat4 m;
                for (int c = 0; c < 16; ++c) m.m[c] = v.f(i, static_cast<std::size_t>(c));
                if (!finite(m)) fail(label() + ": skin " + str(skinIndex) + " has an inverse bind matrix that is not finite");
                // Still in the skin's order; the loop over the sorted joints picks its matrix by
                // i, not by k.
                inverseBind[i] = axisMatrix(m);
            }
        }

        auto sk = std::make_shared<Skeleton>();
        sk->joints.resize(s.joints.size());
        // -2 means no root joint seen yet. It cannot be -1, which is the parent of a joint that is
        // itself a root of the file.
        int rootParent = -2;
        for (std::size_t k = 0; k < order.size(); ++k) {
            const std::size_t i = static_cast<std::size_t>(order[k]);
            const int node = s.joints[i];
            Joint& j = sk->joints[k];
            j.name = file.model.nodes[static_cast<std::size_t>(node)].name;
            j.rest = localTransform(file.model.nodes[static_cast<std::size_t>(node)], label(), node);
            j.inverseBind = inverseBind[i];
            // Only the direct parent counts. A joint under a plain node is treated as a root joint
            // even if a joint lies further up, and then fails below unless the other root joints
            // hang from that same node.
            const int p = file.parent[static_cast<std::size_t>(node)];
            const int pj = p >= 0 ? jointOfNode[static_cast<std::size_t>(p)] : -1;
            if (pj >= 0) {
                j.parent = newIndex[static_cast<std::size_t>(pj)];
                // The parent's path is already set because parents come first in the sorted order.
                // A path lists names from the root joint down, such as "hip/arm/hand".
                j.path = sk->joints[static_cast<std::size_t>(j.parent)].path + "/" + j.name;
            } else {
                if (rootParent != -2 && rootParent != p)
                    fail(label() + ": skin " + str(skinIndex) + " has root joints under different parents");
                rootParent = p;
                j.path = j.name;
            }
        }
        // All root joints share one parent, so a single matrix can carry what lies above them: the
        // parent's place in the scene, then the move into mesh space. The nodes above the joints
        // may use matrices, as globalMatrix accepts both forms.
        sk->base = reroot * (rootParent >= 0 ? file.globalMatrix(rootParent) : Mat4{});
        // Done only now, since the loop above still looks parents up by their place in the skin's
        // list.
        for (auto& n : jointOfNode)
            if (n >= 0) n = newIndex[static_cast<std::size_t>(n)];
        // Needs the joints and base complete. The result places rigid parts in addPrimitive and
        // gives the mesh's bounds in build().
        sk->restSkinning = skinningMatrices(*sk, restPose(*sk));
        out.skeleton = std::move(sk);
    }

    // Reads the file's animations as clips for the skeleton, so buildSkeleton must have run.
    // Channels that move other nodes or morph weights are skipped, but the clip itself is added
    // even if no channel is left.
    void buildClips() {
        std::size_t keys = 0;
        for (std::size_t ai = 0; ai < file.model.animations.size(); ++ai) {
            const tinygltf::Animation& a = file.model.animations[ai];
            Clip clip;
            clip.name = a.name.empty() ? "clip" + str(ai) : a.name;
            for (const tinygltf::AnimationChannel& ch : a.channels) {
                if (ch.target_node < 0 || static_cast<std::size_t>(ch.target_node) >= jointOfNode.size()) continue;
                const int joint = jointOfNode[static_cast<std::size_t>(ch.target_node)];
                if (joint < 0) continue; // moves a node that is not a joint of this mesh
                Channel c;
                c.joint = joint;
                if (ch.target_path == "translation") c.path = ChannelPath::Translation;
                else if (ch.target_path == "rotation") c.path = ChannelPath::Rotation;
                else if (ch.target_path == "scale") c.path = ChannelPath::Scale;
                else continue; // morph weights: not drawn
                if (ch.sampler < 0 || static_cast<std::size_t>(ch.sampler) >= a.samplers.size())
                    fail(label() + ": clip \"" + clip.name + "\" names sampler " + str(ch.sampler) + ", which does not exist");
                const tinygltf::AnimationSampler& s = a.samplers[static_cast<std::size_t>(ch.sampler)];
                // A cubic spline stores three values per key: a tangent, the value, and another
                // tangent. Key i's value is at 3 * i + 1, so key 2 reads element 7. Such channels
                // keep Channel's default interpolation.
                std::size_t perKey = 1, offset = 0;
                if (s.interpolation.empty() || s.interpolation == "LINEAR") c.interpolation = Interpolation::Linear;
                else if (s.interpolation == "STEP") c.interpolation = Interpolation::Step;
                else if (s.interpolation == "CUBICSPLINE") perKey = 3, offset = 1; // the keys' values, tangents dropped
                else fail(label() + ": clip \"" + clip.name + "\" has interpolation \"" + s.interpolation + "\"");
                const View in = file.view(s.input, {{TINYGLTF_TYPE_SCALAR}, {TINYGLTF_COMPONENT_TYPE_FLOAT}}, "key times");
                const bool rot = c.path == ChannelPath::Rotation;
                const View outv = rot ? file.view(s.output, {{TINYGLTF_TYPE_VEC4},
                                                             {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_BYTE,
                                                              TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_SHORT,
                                                              TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT}},
                                                  "rotation keys")
                                      : file.view(s.output, {{TINYGLTF_TYPE_VEC3}, {TINYGLTF_COMPONENT_TYPE_FLOAT}}, "keys");
                // Dividing rounds down, so a spline's last key must have all three of its values:
                // 11 values are enough for 3 keys, not 4.
                if (outv.count / perKey < in.count)
                    fail(label() + ": clip \"" + clip.name + "\" has " + str(in.count) + " key times but " +
                         str(outv.count / perKey) + " values");
                // Counted before the lists are sized. Many channels may name the same accessor, so
                // the file's size alone does not bound how many keys they ask for.
                keys += in.count;
                if (keys > kMaxKeys) fail(label() + ": its clips hold more than " + str(kMaxKeys) + " keys");
                c.times.resize(in.count);
                for (std::size_t i = 0; i < in.count; ++i) {
                    const float t = in.f(i, 0);
                    // Equal neighbouring times pass, so whoever interpolates between keys must
                    // cope with a gap of 0. Finite values are tested first because NaN would slip
                    // through the comparisons.
                    if (!std::isfinite(t) || t < 0 || (i > 0 && t < c.times[i - 1]))
                        fail(label() + ": clip \"" + clip.name + "\" has key times that are negative, not finite or not ascending");
                    c.times[i] = t;
                }
                for (std::size_t i = 0; i < in.count; ++i) {
                    const std::size_t at = i * perKey + offset;
                    if (rot) c.rotations.push_back(axisRotation(outv.component(at, 0), outv.component(at, 1),
                                                                outv.component(at, 2), outv.component(at, 3)));
                    else if (c.path == ChannelPath::Translation)
                        c.vectors.push_back(axisPoint(outv.component(at, 0), outv.component(at, 1), outv.component(at, 2)));
                    else
                        c.vectors.push_back({outv.f(at, 0), outv.f(at, 1), outv.f(at, 2)});
                }
                // Rotation channels leave this list empty; their keys were already made finite by
                // axisRotation.
                for (const Vec3& v : c.vectors)
                    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
                        fail(label() + ": clip \"" + clip.name + "\" has keys that are not finite");
                // There is a last time to read because view() refuses empty accessors. The clip
                // lasts as long as its longest channel.
                clip.duration = std::max(clip.duration, c.times.back());
                clip.channels.push_back(std::move(c));
            }
            // An unnamed animation gets its position as a name, so the second one, "clip1", also
            // clashes with another that is really called that.
            if (out.clip(clip.name)) fail(label() + ": two clips are named \"" + clip.name + "\"");
            out.clips.push_back(std::move(clip));
        }
    }

    // Appends the vertices of one primitive; returns its indices (into out.vertices).
    std::vector<std::uint32_t> addPrimitive(const Instance& in, const tinygltf::Primitive& p, const std::string& what) {
        auto attr = [&](const char* key) {
            auto it = p.attributes.find(key);
            return it == p.attributes.end() ? -1 : it->second;
        };
        // Positions are the one attribute that must be there. Their count is the vertex count n,
        // which the other attributes must match.
        if (attr("POSITION") < 0) fail(label() + ": " + what + " has no POSITION");
        const View pos = file.view(attr("POSITION"), {{TINYGLTF_TYPE_VEC3}, {TINYGLTF_COMPONENT_TYPE_FLOAT}}, what + " POSITION");
        const std::size_t n = pos.count;
        auto same = [&](const View& v, const char* key) {
            if (v.count != n) fail(label() + ": " + what + " has " + str(v.count) + " " + key + " for " + str(n) + " positions");
            return v;
        };
        // A named list, so its elements live until the function ends and can be used in several
        // calls. It also serves the weights, which allow the same component types.
        const std::initializer_list<int> uvTypes = {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT};
        std::optional<View> nor, tan, uv0, uv1, jts, wts;
        if (attr("NORMAL") >= 0) nor = same(file.view(attr("NORMAL"), {{TINYGLTF_TYPE_VEC3}, {TINYGLTF_COMPONENT_TYPE_FLOAT}}, what + " NORMAL"), "normals");
        if (attr("TANGENT") >= 0) tan = same(file.view(attr("TANGENT"), {{TINYGLTF_TYPE_VEC4}, {TINYGLTF_COMPONENT_TYPE_FLOAT}}, what + " TANGENT"), "tangents");
        if (attr("TEXCOORD_0") >= 0) uv0 = same(file.view(attr("TEXCOORD_0"), {{TINYGLTF_TYPE_VEC2}, uvTypes}, what + " TEXCOORD_0"), "TEXCOORD_0");
        if (attr("TEXCOORD_1") >= 0) uv1 = same(file.view(attr("TEXCOORD_1"), {{TINYGLTF_TYPE_VEC2}, uvTypes}, what + " TEXCOORD_1"), "TEXCOORD_1");
        // Two kinds of part can share a skinned mesh: nodes with a skin, whose vertices carry
        // their own joints, and rigid nodes without one, which are tied to a single joint below.
        const bool skinned = out.skeleton && file.model.nodes[static_cast<std::size_t>(in.node)].skin >= 0;
        if (skinned) {
            if (attr("JOINTS_0") < 0 || attr("WEIGHTS_0") < 0) fail(label() + ": " + what + " is skinned but has no JOINTS_0 and WEIGHTS_0");
            jts = same(file.view(attr("JOINTS_0"), {{TINYGLTF_TYPE_VEC4}, {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT}}, what + " JOINTS_0"), "JOINTS_0");
            wts = same(file.view(attr("WEIGHTS_0"), {{TINYGLTF_TYPE_VEC4}, uvTypes}, what + " WEIGHTS_0"), "WEIGHTS_0");
        }

        std::vector<std::uint32_t> idx;
        if (p.indices >= 0) {
            const View iv = file.view(p.indices, {{TINYGLTF_TYPE_SCALAR}, {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT}}, what + " indices");
            if (iv.count % 3 != 0) fail(label() + ": " + what + " has " + str(iv.count) + " indices, not whole triangles");
            if (out.indices.size() + iv.count > kMaxIndices) fail(label() + ": more than " + str(kMaxIndices) + " indices in one mesh");
            idx.resize(iv.count);
            for (std::size_t i = 0; i < iv.count; ++i) {
                idx[i] = iv.index(i);
                // Checked while the indices still count from this primitive's first vertex; the
                // code below uses them to index lists of n elements.
                if (idx[i] >= n) fail(label() + ": " + what + " has index " + std::to_string(idx[i]) + ", past its " + str(n) + " vertices");
            }
        } else {
            // Without indices each three vertices in a row form a triangle, so their number must
            // be a multiple of 3.
            if (n % 3 != 0) fail(label() + ": " + what + " has " + str(n) + " vertices, not whole triangles");
            idx.resize(n);
            for (std::size_t i = 0; i < n; ++i) idx[i] = static_cast<std::uint32_t>(i);
        }

        Vertices& v = out.vertices;
        // Where this primitive begins in the shared streams. It must be taken before the positions
        // are appended, since it pads the optional streams and shifts the indices at the end.
        const std::size_t first = v.size();
        if (first + n > kMaxVertices) fail(label() + ": more than " + str(kMaxVertices) + " vertices in one mesh");

        // Where the vertices go: rigid ones by their node's transform, skinned ones stay in bind space.
        Mat4 place = in.world;
        int rigidJoint = -1;
        if (out.skeleton && !skinned) {
            // A rigid part of a skinned mesh follows its nearest joint (or the first one).
            for (int a = in.node; a >= 0 && rigidJoint < 0; a = file.parent[static_cast<std::size_t>(a)])
                if (a < static_cast<int>(jointOfNode.size())) rigidJoint = jointOfNode[static_cast<std::size_t>(a)];
            if (rigidJoint < 0) rigidJoint = 0;
            Mat4 inv;
            // Skinning will multiply these vertices by the joint's matrix, so its rest-pose value
            // is taken out beforehand: joint * inverse(joint) * world = world. The part thus
            // stands at its node's place in the rest pose and follows the joint when it moves.
            if (!out.skeleton->restSkinning[static_cast<std::size_t>(rigidJoint)].inverse(inv))
                fail(label() + ": the joint a rigid part hangs from cannot be inverted");
            place = inv * place;
        } else if (skinned) {
            // glTF ignores the transform of a node that has a skin; its joints alone place the
            // vertices.
            place = Mat4{};
        }
        Mat4 normalMat;
        {
            Mat4 inv;
            if (!place.inverse(inv)) fail(label() + ": " + nodeName(file, in.node) + " is scaled to nothing");
            // The transposed inverse keeps normals at right angles to a surface that is scaled
            // unevenly. A part stretched by 2 along x has its normals' x multiplied by 0.5, and
            // normalizing then restores their length.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) normalMat.at(r, c) = inv.at(c, r);
        }
        // Measured after both sides are in engine axes, so an ordinary node gives false and one
        // with a negative scale on one axis, such as (-1, 1, 1), gives true. It decides the
        // winding, the made normals and the tangents' sign.
        const bool mirrored = place.determinant3() < 0;

        for (std::size_t i = 0; i < n; ++i) {
            const Vec3 p0 = axisPoint(pos.component(i, 0), pos.component(i, 1), pos.component(i, 2));
            const Vec3 pw = place.transformPoint(p0);
            if (!std::isfinite(pw.x) || !std::isfinite(pw.y) || !std::isfinite(pw.z))
                fail(label() + ": " + what + " has a position that is not finite");
            v.positions.push_back(pw);
        }
        if (nor) {
            for (std::size_t i = 0; i < n; ++i) {
                Vec3 nn = normalMat.transformVector(axisPoint(nor->component(i, 0), nor->component(i, 1), nor->component(i, 2))).normalized();
                // A normal that is not finite becomes straight up rather than an error, since it
                // affects only the shading.
                if (!std::isfinite(nn.x) || !std::isfinite(nn.y) || !std::isfinite(nn.z)) nn = {0, 1, 0};
                v.normals.push_back(nn);
            }
        } else {
            // Made from the faces (each vertex gets the sum of its triangles' normals).
            std::vector<Vec3> acc(n, Vec3{0, 0, 0});
            for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
                // Uses positions already placed in the mesh, but indices neither shifted nor
                // turned yet, which is why the winding is changed only at the end.
                const Vec3 a = v.positions[first + idx[t]], b = v.positions[first + idx[t + 1]], c = v.positions[first + idx[t + 2]];
                Vec3 fn = engine::cross(b - a, c - a) * -1.0f; // the file's winding, before it is turned below
                // A mirrored placement reverses the winding once more, so the sign is turned back.
                if (mirrored) fn = fn * -1.0f;
                // The cross product is as long as twice the triangle's area, so larger triangles
                // weigh more in the shared normal.
                acc[idx[t]] += fn, acc[idx[t + 1]] += fn, acc[idx[t + 2]] += fn;
            }
            for (const Vec3& a : acc) {
                const Vec3 nn = a.normalized();
                // A vertex in no triangle, or only in triangles without area, has a zero sum; the
                // length test gives it an upward normal.
                v.normals.push_back(nn.length() > 0.5f ? nn : Vec3{0, 1, 0});
            }
        }
        // Optional streams must line up with the positions. If 100 vertices came before without
        // this attribute, the stream is first padded to 100, so that vertex 100 gets the value
        // read for it. finishStreams pads the tail in the same way.
        auto fill = [&](auto& stream, auto value) {
            if (stream.size() < first) stream.resize(first, value);
        };
        if (tan) {
            fill(v.tangents, std::array<float, 4>{1, 0, 0, 1});
            for (std::size_t i = 0; i < n; ++i) {
                // Tangents lie in the surface, so they use the placement itself and not the
                // normals' matrix.
                const Vec3 t = place.transformVector(axisPoint(tan->component(i, 0), tan->component(i, 1), tan->component(i, 2))).normalized();
                float w = tan->f(i, 3) < 0 ? -1.0f : 1.0f;
                // w gives the side on which the bitangent lies, and every mirror swaps it. A file
                // value of 1 becomes -1 in an ordinary placement and 1 again in a mirrored one.
                w = -w; // the mirror into engine axes
                if (mirrored) w = -w;
                v.tangents.push_back({t.x, t.y, t.z, w});
            }
        }
        if (uv0) {
            fill(v.uv0, Vec2{});
            for (std::size_t i = 0; i < n; ++i) v.uv0.push_back({uv0->f(i, 0), uv0->f(i, 1)});
        }
        if (uv1) {
            fill(v.uv1, Vec2{});
            for (std::size_t i = 0; i < n; ++i) v.uv1.push_back({uv1->f(i, 0), uv1->f(i, 1)});
        }
        // In a mesh with a skeleton every vertex gets joints and weights, rigid parts included, so
        // these two streams need no padding.
        if (out.skeleton) {
            const std::vector<int>& jointsOfSkin = file.model.skins[static_cast<std::size_t>(skin)].joints;
            for (std::size_t i = 0; i < n; ++i) {
                std::array<std::uint8_t, 4> j{0, 0, 0, 0};
                // Full weight on the first joint. Rigid vertices keep this and only have j[0] set
                // to their joint.
                std::array<float, 4> w{1, 0, 0, 0};
                if (skinned) {
                    float sum = 0;
                    for (std::size_t k = 0; k < 4; ++k) {
                        const double raw = jts->component(i, k);
                        const double wk = wts->component(i, k);
                        // A negative weight or one that is not finite counts as 0.
                        w[k] = std::isfinite(wk) && wk > 0 ? static_cast<float>(wk) : 0.0f;
                        if (w[k] > 0 && raw >= static_cast<double>(jointsOfSkin.size()))
                            fail(label() + ": " + what + " names joint " + std::to_string(static_cast<long>(raw)) +
                                 ", past the skin's " + str(jointsOfSkin.size()));
                        // A joint number past the skin's end is an error only when it has weight.
                        // In an unused slot it is replaced with the skin's first joint, so that
                        // the lookup below stays in range.
                        const int node = raw < static_cast<double>(jointsOfSkin.size()) ? jointsOfSkin[static_cast<std::size_t>(raw)] : jointsOfSkin[0];
                        // The file counts joints in the skin's order; going through the node gives
                        // the sorted number. It is stored in one byte, so kMaxJoints must not be
                        // raised above 256.
                        j[k] = static_cast<std::uint8_t>(jointOfNode[static_cast<std::size_t>(node)]);
                        sum += w[k];
                    }
                    // Weights are scaled to add up to 1, so that a vertex is not pulled toward the
                    // origin or away from it: (0.6, 0.6, 0, 0) becomes (0.5, 0.5, 0, 0). If all
                    // are 0, the vertex follows its first joint alone.
                    if (sum > 0)
                        for (float& x : w) x /= sum;
                    else
                        w = {1, 0, 0, 0};
                } else {
                    j[0] = static_cast<std::uint8_t>(rigidJoint);
                }
                v.joints.push_back(j);
                v.weights.push_back(w);
            }
        }

        // Engine axes wind the other way unless the placement mirrors back.
        const bool flip = !mirrored;
        // Swapping two corners turns a triangle over. With first = 100, the triangle 0, 1, 2 ends
        // as 100, 102, 101.
        for (std::size_t t = 0; t < idx.size(); t += 3)
            if (flip) std::swap(idx[t + 1], idx[t + 2]);
        // Last, because every use above needs indices that count from the primitive's own first
        // vertex.
        for (auto& i : idx) i += static_cast<std::uint32_t>(first);
        return idx;
    }

    // Run once after the last primitive. It leaves each optional stream either empty, when no
    // primitive had the attribute, or exactly as long as the positions.
    void finishStreams() {
        Vertices& v = out.vertices;
        const std::size_t n = v.size();
        if (!v.tangents.empty()) v.tangents.resize(n, {1, 0, 0, 1});
        if (!v.uv0.empty()) v.uv0.resize(n, Vec2{});
        if (!v.uv1.empty()) v.uv1.resize(n, Vec2{});
    }

    std::shared_ptr<const MeshAsset> build(const std::string& node) {
        out.name = name;
        const auto& nodes = file.model.nodes;
        // All names are gathered before any walk, since a node may be met before its copies. A
        // suffix of kMaxLevels or more is left out, so it does not replace the finer mesh.
        for (const auto& n : nodes) {
            std::string base;
            if (const int k = lodSuffix(n.name, &base); k > 0 && k < kMaxLevels) copies[base].insert(k);
        }
        // Where each walk starts: the node and the world its parent gives it.
        std::vector<std::pair<int, Mat4>> roots;
        Mat4 reroot; // scene space -> mesh space
        if (node.empty()) {
            std::vector<int> top;
            // The file's default scene is used, or scene 0 if none is named. A file without scenes
            // gives all nodes that have no parent.
            if (!file.model.scenes.empty()) {
                const int s = file.model.defaultScene >= 0 ? file.model.defaultScene : 0;
                if (static_cast<std::size_t>(s) >= file.model.scenes.size()) fail(label() + ": the default scene does not exist");
                for (int r : file.model.scenes[static_cast<std::size_t>(s)].nodes) {
                    if (r < 0 || static_cast<std::size_t>(r) >= nodes.size()) fail(label() + ": the scene names node " + str(r) + ", which does not exist");
                    if (file.parent[static_cast<std::size_t>(r)] >= 0) fail(label() + ": the scene names " + nodeName(file, r) + ", which is not a root");
                    top.push_back(r);
                }
            } else {
                for (std::size_t i = 0; i < nodes.size(); ++i)
                    if (file.parent[i] < 0) top.push_back(static_cast<int>(i));
            }
            for (int r : top) roots.push_back({r, Mat4{}});
        } else {
            auto find = [&](const std::string& n) {
                // Names need not be unique in glTF; the first node in the file's order is taken.
                for (std::size_t i = 0; i < nodes.size(); ++i)
                    if (nodes[i].name == n) return static_cast<int>(i);
                return -1;
            };
            // The node stands at the mesh's origin: its own place in the file is dropped.
            auto undo = [&](int n, const Mat4& m) {
                Mat4 inv;
                if (!m.inverse(inv)) fail(label() + ": " + nodeName(file, n) + " is scaled to nothing");
                return inv;
            };
            const int r = find(node);
            if (r < 0) fail(label() + ": has no node named \"" + node + "\"");
            // The walk multiplies this start by the node's own local matrix, which gives the
            // identity, so the node stands at the origin without rotation or scale and its
            // children keep their places relative to it.
            roots.push_back({r, undo(r, file.localMatrix(r))});
            // The skeleton's base is computed in scene space, so here the node's whole transform
            // is undone, ancestors included, not just its local part.
            reroot = undo(r, file.globalMatrix(r));
            // Each copy is started from its own inverse, so copies laid out side by side in the
            // file land on top of each other.
            for (int k = 1; k < kMaxLevels; ++k)
                if (const int c = find(node + "_LOD" + std::to_string(k)); c >= 0) roots.push_back({c, undo(c, file.localMatrix(c))});
        }

        std::vector<Instance> found;
        for (const auto& [r, start] : roots) walk(r, start, 0, "", found, 0);
        // Copies too coarse to have a level are dropped along with everything under them, so tags
        // stay below kMaxLevels when the levels are counted.
        std::erase_if(found, [](const Instance& in) { return in.tag >= kMaxLevels; });
        if (found.empty()) fail(label() + (node.empty() ? std::string(": has no meshes") : ": node \"" + node + "\" has no meshes"));

        // One skin per mesh.
        for (const Instance& in : found) {
            const int s = nodes[static_cast<std::size_t>(in.node)].skin;
            if (s < 0) continue;
            // A vertex stores joint numbers for one skeleton only, so several nodes may share a
            // skin but may not bring different ones.
            if (skin >= 0 && s != skin) fail(label() + ": uses two skins in one mesh");
            skin = s;
        }
        // Before any vertices, as addPrimitive needs out.skeleton and jointOfNode. The clips come
        // second because their channels store the sorted joint numbers.
        if (skin >= 0) {
            buildSkeleton(skin, reroot);
            buildClips();
        }

        int levels = 1;
        // One more than the highest tag. With only a _LOD2 copy there are 3 levels, and level 1
        // draws the same parts as level 0.
        for (const Instance& in : found) levels = std::max(levels, in.tag + 1);

        // Vertices once per instance; indices per level and material.
        std::vector<std::map<int, std::vector<std::uint32_t>>> byLevel(static_cast<std::size_t>(levels));
        for (const Instance& in : found) {
            const tinygltf::Mesh& m = file.model.meshes[static_cast<std::size_t>(nodes[static_cast<std::size_t>(in.node)].mesh)];
            for (std::size_t pi = 0; pi < m.primitives.size(); ++pi) {
                const tinygltf::Primitive& p = m.primitives[pi];
                const std::string what = "mesh \"" + m.name + "\" primitive " + str(pi);
                if (p.mode == TINYGLTF_MODE_POINTS || p.mode == TINYGLTF_MODE_LINE || p.mode == TINYGLTF_MODE_LINE_LOOP ||
                    p.mode == TINYGLTF_MODE_LINE_STRIP)
                    continue; // nothing to draw as surfaces
                if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1)
                    fail(label() + ": " + what + " has drawing mode " + str(p.mode) + "; only triangle lists are read");
                // The map's key is the mesh's own material number, so primitives of different
                // nodes with the same material are merged into one submesh per level.
                const int mat = material(p.material);
                const std::vector<std::uint32_t> idx = addPrimitive(in, p, what);
                // Only the indices are repeated for each level at which the instance is drawn. A
                // wheel without copies in a mesh of 3 levels has its vertices stored once and its
                // indices three times.
                for (int l = 0; l < levels; ++l)
                    if (drawnAt(in, l)) {
                        auto& dst = byLevel[static_cast<std::size_t>(l)][mat];
                        if (out.indices.size() + dst.size() + idx.size() > kMaxIndices)
                            fail(label() + ": more than " + str(kMaxIndices) + " indices in one mesh");
                        dst.insert(dst.end(), idx.begin(), idx.end());
                    }
            }
        }
        finishStreams();
        for (auto& level : byLevel) {
            Level L;
            for (auto& [mat, idx] : level) {
                if (idx.empty()) continue;
                SubMesh s;
                // A submesh is the range from firstIndex on, indexCount long. The ranges follow
                // each other level by level, and by rising material number within a level.
                s.firstIndex = static_cast<std::uint32_t>(out.indices.size());
                s.indexCount = static_cast<std::uint32_t>(idx.size());
                s.material = mat;
                for (std::uint32_t i : idx) s.bounds.add(out.vertices.positions[i]);
                out.indices.insert(out.indices.end(), idx.begin(), idx.end());
                out.bounds.add(s.bounds);
                L.subMeshes.push_back(s);
            }
            // Happens, for example, when all the meshes found are _LOD1 copies: there are then 2
            // levels, and nothing is drawn at level 0.
            if (L.subMeshes.empty()) fail(label() + ": a level of detail has no triangles");
            out.levels.push_back(std::move(L));
        }
        if (out.materials.empty()) out.materials.push_back(Material{});
        if (out.skeleton) {
            // A skinned mesh's bounds: every place a vertex reaches in the rest pose.
            Bounds b;
            // Stored positions are in bind space, or relative to a joint for rigid parts, so the
            // bounds made from them above do not say where the mesh is drawn. The new ones
            // describe the rest pose; a clip may move vertices beyond them.
            for (std::size_t i = 0; i < out.vertices.size(); ++i) b.add(skinnedPosition(out, out.skeleton->restSkinning, i));
            out.bounds = b;
            // Each submesh gets the bounds of the whole mesh, because the joints may carry its
            // vertices away from where its own range stood.
            for (Level& L : out.levels)
                for (SubMesh& s : L.subMeshes) s.bounds = b;
        }
        // Moves the finished mesh out and so leaves the Builder empty.
        return std::make_shared<const MeshAsset>(std::move(out));
    }
};

} // namespace

// Returns the parsed file with `error` cleared, or null with `error` set. No exception derived
// from std::exception leaves it.
std::shared_ptr<const GltfFile> parseGlb(const std::uint8_t* data, std::size_t size, const std::string& label,
                                         std::string& error) {
    try {
        if (size > kMaxFileBytes) fail(label + ": larger than the " + str(kMaxFileBytes >> 20) + " MiB a mesh file may have");
        // Must come before the parser, which relies on the buffer views being in range when it
        // hands over embedded images.
        checkLayout(data, size, label);
        auto file = std::make_shared<GltfFile>();
        file->label = label;
        tinygltf::TinyGLTF parser;
        // Also must be set before loading: images are passed to the loader while the file is being
        // read.
        parser.SetImageLoader(&keepImageBytes, nullptr);
        std::string err, warn;
        if (!parser.LoadBinaryFromMemory(&file->model, &err, &warn, data, static_cast<unsigned int>(size), "",
                                         tinygltf::REQUIRE_VERSION)) {
            while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
            fail(label + ": " + (err.empty() ? std::string("not a valid glTF file") : err));
        }
        // One empty slot per image. textureImage indexes this list without testing its size.
        file->images.resize(file->model.images.size());
        linkNodes(*file);
        error.clear();
        return file;
    } catch (const LoadError& e) {
        error = e.what();
    } catch (const std::bad_alloc&) {
        // Caught before std::exception, from which it derives, or its own message would not be
        // used.
        error = label + ": too large to load";
    } catch (const std::exception& e) {
        error = label + ": " + e.what();
    }
    return nullptr;
}

// Builds one mesh from a parsed file, from the named node or, when `node` is empty, from the whole
// scene. A failed build gives null and does not spoil the file: images decoded by then stay cached
// for the next call.
std::shared_ptr<const MeshAsset> buildMesh(const GltfFile& file, const std::string& name, const std::string& node,
                                           std::string& error) {
    try {
        // The values follow the order of Builder's members, and -1 is for skin. A member added or
        // moved there must be matched here.
        Builder b{file, name, {}, {}, {}, -1, {}};
        auto m = b.build(node);
        error.clear();
        return m;
    } catch (const LoadError& e) {
        error = e.what();
    } catch (const std::bad_alloc&) {
        error = file.label + ": too large to load";
    } catch (const std::exception& e) {
        error = file.label + ": " + e.what();
    }
    return nullptr;
}

// For a file that gives a single mesh: the parsed file is dropped on return, while the textures
// live on through the mesh's materials. To take several meshes from one file, call parseGlb once
// and buildMesh for each, so the images are decoded only once.
std::shared_ptr<const MeshAsset> loadGlb(const std::uint8_t* data, std::size_t size, const std::string& label,
                                         const std::string& name, const std::string& node, std::string& error) {
    auto file = parseGlb(data, size, label, error);
    return file ? buildMesh(*file, name, node, error) : nullptr;
}

} // namespace mesh
