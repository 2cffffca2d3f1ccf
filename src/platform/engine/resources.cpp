/*
 * Loads materials, textures, texts, sounds and meshes by name from folders under a root and keeps
 * each success in a per-object map, so later requests share one object. A lookup goes from the map
 * to the name check, then to the file, then to a builder; builders throw FieldError inside and
 * hand back null with a message. Materials fetch their textures through the same texture cache.
 * Meshes have two more layers: a process-wide map shared under a lock, and a short list of parsed
 * files.
 */
#include "platform/engine/resources.h"

#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/audio.h"
#include "platform/engine/log.h"
#include "platform/engine/reflection.h"
#include "platform/mesh/gltf_loader.h"

namespace engine {

float Material::getFloat(std::string_view key, float fallback) const {
    auto it = floats.find(key);
    return it == floats.end() ? fallback : it->second;
}
Color Material::getColor(std::string_view key, Color fallback) const {
    auto it = colors.find(key);
    return it == colors.end() ? fallback : it->second;
}
std::shared_ptr<Texture> Material::getTexture(std::string_view key) const {
    auto it = textures.find(key);
    return it == textures.end() ? nullptr : it->second;
}

// Names are joined into file paths, so a plain one must stay a single entry of its folder: no
// separators, no colon, no leading dot, no "..". "a.b" passes, while ".a", "a..b" and "a/b" fail.
bool isPlainResourceName(std::string_view name) {
    if (name.empty() || name.front() == '.' || name.find("..") != std::string_view::npos) return false;
    // The loop variable is unsigned so that bytes from 0x80 up, as in UTF-8 names, pass; as
    // negative chars they would fall below 0x20 and be refused.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return false;
    return true;
}

// Splits at the first colon: "vehicles/bus:WheelFL" has it at index 12, giving file "vehicles/bus"
// and node "WheelFL". Without a colon the node comes back empty, meaning no node was named. On
// failure file and node are left untouched.
bool splitMeshName(std::string_view name, std::string& file, std::string& node, std::string& error) {
    const std::string shown(name);
    const auto colon = name.find(':');
    const std::string_view filePart = name.substr(0, colon);
    const std::string_view nodePart = colon == std::string_view::npos ? std::string_view{} : name.substr(colon + 1);
    const auto slash = filePart.find('/');
    // Both halves around the first slash must be plain, so "a/b/c" fails on its second slash. A
    // colon with nothing after it fails too, since an empty name is not plain.
    if (slash == std::string_view::npos || !isPlainResourceName(filePart.substr(0, slash)) ||
        !isPlainResourceName(filePart.substr(slash + 1)) ||
        (colon != std::string_view::npos && !isPlainResourceName(nodePart))) {
        error = "mesh name \"" + shown + "\" is not \"group/name\" or \"group/name:Node\" of plain names";
        return false;
    }
    file = std::string(filePart);
    node = std::string(nodePart);
    return true;
}

namespace {

// An empty file gives an empty string, while nullopt means missing or unopenable. Binary mode
// keeps the bytes exact, which image and mesh files need.
std::optional<std::string> readFile(const std::filesystem::path& p) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Resolves nothing; it serves the codecs of plain values, numbers and colours, whose signature
// still asks for a resolver.
struct NoRefs : RefResolver {
    GameObject* resolveObject(std::string_view) const override { return nullptr; }
    TemplateRef resolveTemplate(std::string_view) const override { return nullptr; }
};

// Bounds the memory a small definition can ask for: both sides at the limit take 1024 * 1024 * 4
// bytes, or 4 MiB.
constexpr int kMaxProceduralSide = 1024;

int sideOf(const Json& def, const char* key, int fallback) {
    if (!def.contains(key)) return fallback;
    const int v = FieldCodec<int>::fromJson(def.at(key), NoRefs{});
    // The lower bound also matters for the checker's cell, which is used as a divisor.
    if (v < 1 || v > kMaxProceduralSide)
        throw FieldError(std::string(key) + " must be 1.." + std::to_string(kMaxProceduralSide));
    return v;
}

// Clamping comes first because converting an out-of-range float to an integer is undefined. Adding
// a half rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, cut to 255.
std::uint8_t channel(float v) { return static_cast<std::uint8_t>(clamp01(v) * 255.0f + 0.5f); }

void put(Texture& t, int x, int y, const Color& c) {
    // Rows follow each other at four bytes a pixel: at width 64, pixel (2, 1) starts at (64 + 2) *
    // 4 = 264. Nothing is range-checked, so rgba must already be sized and x and y must lie
    // inside.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width) + static_cast<std::size_t>(x)) * 4;
    t.rgba[i] = channel(c.r);
    t.rgba[i + 1] = channel(c.g);
    t.rgba[i + 2] = channel(c.b);
    t.rgba[i + 3] = channel(c.a);
}

// Success leaves error untouched, so callers pass an empty string and test that afterwards. The
// returned value can't tell them, since the valid text "null" also parses to a null Json.
Json parseJsonText(const std::string& text, std::string& error) {
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        error = std::string("malformed JSON: ") + e.what();
        return Json();
    }
}

} // namespace

std::shared_ptr<Texture> makeProceduralTexture(const std::string& name, const Json& def, std::string& error) {
    try {
        if (!def.is_object()) throw FieldError("a texture is described by an object, found " + jsonTypeName(def));
        // Unknown keys are refused so that a misspelt one becomes an error instead of silently
        // leaving the default.
        for (auto& [key, value] : def.items())
            if (key != "width" && key != "height" && key != "color" && key != "checker")
                throw FieldError("unknown key \"" + key + "\" (width, height, color, checker)");
        const bool solid = def.contains("color"), checker = def.contains("checker");
        // Equal flags mean both keys or neither, so one test covers the two mistakes.
        if (solid == checker) throw FieldError("give exactly one of \"color\" and \"checker\"");
        auto t = std::make_shared<Texture>();
        t->name = name;
        // A single colour needs few pixels, hence 4 by 4 by default; a checker gets 64 by 64,
        // which with the default cell of 8 shows eight cells a side.
        t->width = sideOf(def, "width", solid ? 4 : 64);
        t->height = sideOf(def, "height", solid ? 4 : 64);
        t->rgba.assign(static_cast<std::size_t>(t->width) * static_cast<std::size_t>(t->height) * 4, 0);
        if (solid) {
            const Color c = FieldCodec<Color>::fromJson(def.at("color"), NoRefs{});
            for (int y = 0; y < t->height; ++y)
                for (int x = 0; x < t->width; ++x) put(*t, x, y, c);
        } else {
            const Json& ch = def.at("checker");
            if (!ch.is_object()) throw FieldError("checker: expected an object, found " + jsonTypeName(ch));
            for (auto& [key, value] : ch.items())
                if (key != "cell" && key != "colors") throw FieldError("checker: unknown key \"" + key + "\" (cell, colors)");
            const int cell = sideOf(ch, "cell", 8);
            Color a{1, 1, 1, 1}, b{0, 0, 0, 1};
            if (ch.contains("colors")) {
                const Json& cs = ch.at("colors");
                if (!cs.is_array() || cs.size() != 2) throw FieldError("checker.colors: expected a list of two colours");
                a = FieldCodec<Color>::fromJson(cs[0], NoRefs{});
                b = FieldCodec<Color>::fromJson(cs[1], NoRefs{});
            }
            // Integer division numbers the cells and the parity of their sum alternates the
            // colours. With cell 8, pixel (7, 0) gives 0 and takes a, (8, 0) gives 1 and takes b,
            // and (8, 8) gives 2 and takes a again.
            for (int y = 0; y < t->height; ++y)
                for (int x = 0; x < t->width; ++x) put(*t, x, y, ((x / cell + y / cell) % 2 == 0) ? a : b);
        }
        return t;
    } catch (const std::exception& e) {
        error = "texture \"" + name + "\": " + e.what();
        return nullptr;
    }
}

// All or nothing: one bad property discards the whole material. Textures come through the
// callback, so this function knows no folders; with an empty callback any texture property fails.
std::shared_ptr<Material> makeMaterial(const std::string& name, const Json& def, const TextureLookup& textures,
                                       std::string& error) {
    try {
        if (!def.is_object()) throw FieldError("a material is described by an object, found " + jsonTypeName(def));
        auto m = std::make_shared<Material>();
        m->name = name;
        for (auto& [key, value] : def.items()) {
            if (key != "floats" && key != "colors" && key != "textures")
                throw FieldError("unknown key \"" + key + "\" (floats, colors, textures)");
            if (!value.is_object()) throw FieldError(key + ": expected an object, found " + jsonTypeName(value));
            for (auto& [prop, v] : value.items()) {
                try {
                    if (key == "floats") {
                        m->setFloat(prop, FieldCodec<float>::fromJson(v, NoRefs{}));
                    } else if (key == "colors") {
                        m->setColor(prop, FieldCodec<Color>::fromJson(v, NoRefs{}));
                    } else {
                        if (!v.is_string()) throw FieldError("expected a texture name, found " + jsonTypeName(v));
                        std::string why;
                        auto tex = textures ? textures(v.get<std::string>(), why) : nullptr;
                        if (!tex) throw FieldError(why.empty() ? "texture \"" + v.get<std::string>() + "\" does not exist" : why);
                        m->setTexture(prop, std::move(tex));
                    }
                } catch (const FieldError& e) {
                    // Rethrown with its place, so the outer handler's message reads like material
                    // "Road": colors._Color: followed by the cause.
                    throw FieldError(key + "." + prop + ": " + e.what());
                }
            }
        }
        return m;
    } catch (const std::exception& e) {
        error = "material \"" + name + "\": " + e.what();
        return nullptr;
    }
}

// ---- Resources -------------------------------------------------------------------

std::optional<std::string> Resources::text(const std::string& name) {
    if (auto it = texts_.find(name); it != texts_.end()) return it->second;
    if (!isPlainResourceName(name)) return std::nullopt;
    // The order decides when several files share a name: with both a .txt and a .json present, the
    // .txt is returned.
    for (const char* ext : {".txt", ".xml", ".json"}) {
        if (auto s = readFile(root_ / "resources" / (name + ext))) {
            texts_[name] = *s;
            return s;
        }
    }
    return std::nullopt;
}

namespace {
// Shared ending of the lookups. A caller that passes an error pointer receives the reason and
// nothing is logged; without one the reason goes to the log, so a failure is told once.
template <class T>
std::shared_ptr<T> reportMissing(std::shared_ptr<T> found, const std::string& why, std::string* error) {
    if (found) return found;
    if (error) *error = why;
    else log().warning("Resource not loaded: " + why);
    return nullptr;
}
} // namespace

std::shared_ptr<Material> Resources::material(const std::string& name, std::string* error) {
    if (auto it = materials_.find(name); it != materials_.end()) return it->second;
    std::string why;
    auto m = loadMaterial(name, why);
    // Only successes are kept, so a failed name is tried on disk again at the next request. The
    // map takes its copy before m is moved below.
    if (m) materials_[name] = m;
    return reportMissing(std::move(m), why, error);
}

std::shared_ptr<Material> Resources::loadMaterial(const std::string& name, std::string& error) {
    if (!isPlainResourceName(name)) {
        error = "material name \"" + name + "\" is not a plain name";
        return nullptr;
    }
    const auto file = root_ / "resources" / "materials" / (name + ".json");
    auto text = readFile(file);
    if (!text) {
        error = "material \"" + name + "\" does not exist (no resources/materials/" + name + ".json)";
        return nullptr;
    }
    std::string why;
    Json def = parseJsonText(*text, why);
    // The message is tested, not def, because a file holding just "null" parses without error;
    // makeMaterial then rejects it as not an object.
    if (!why.empty()) {
        error = "resources/materials/" + name + ".json: " + why;
        return nullptr;
    }
    // Passing &e sends a texture's failure into this material's message rather than to the log.
    // Textures already loaded stay cached even if the material then fails.
    auto m = makeMaterial(name, def,
                          [this](const std::string& tex, std::string& e) { return texture(tex, &e); }, why);
    if (!m) error = "resources/materials/" + name + ".json: " + why;
    return m;
}

std::shared_ptr<Texture> Resources::texture(const std::string& name, std::string* error) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    std::string why;
    auto t = loadTexture(name, why);
    if (t) textures_[name] = t;
    return reportMissing(std::move(t), why, error);
}

std::shared_ptr<Texture> Resources::loadTexture(const std::string& name, std::string& error) {
    if (!isPlainResourceName(name)) {
        error = "texture name \"" + name + "\" is not a plain name";
        return nullptr;
    }
    const auto dir = root_ / "resources" / "textures";
    // A .png takes precedence over a .json of the same name, and one that can't be decoded is an
    // error, not a reason to try the .json.
    if (auto bytes = readFile(dir / (name + ".png"))) {
        if (!decoder_) {
            error = "texture \"" + name + "\": no image decoder is installed for resources/textures/" + name + ".png";
            return nullptr;
        }
        std::string why;
        auto t = decoder_(*bytes, &why);
        if (!t) {
            error = "resources/textures/" + name + ".png: " + (why.empty() ? "cannot be decoded" : why);
            return nullptr;
        }
        // The decoder is given only the bytes, so the name is set here; scene files are written
        // from it.
        t->name = name;
        return t;
    }
    if (auto text = readFile(dir / (name + ".json"))) {
        std::string why;
        Json def = parseJsonText(*text, why);
        auto t = why.empty() ? makeProceduralTexture(name, def, why) : nullptr;
        if (!t) error = "resources/textures/" + name + ".json: " + why;
        return t;
    }
    error = "texture \"" + name + "\" does not exist (no resources/textures/" + name + ".png or .json)";
    return nullptr;
}

std::shared_ptr<AudioClip> Resources::audioClip(const std::string& name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    if (!isPlainResourceName(name)) {
        log().warning("Sound name \"" + name + "\" is not a plain name");
        return nullptr;
    }
    // The file is not looked for here, so a clip comes back, and is cached, even when there is no
    // such .wav.
    auto c = std::make_shared<AudioClip>(name, root_ / "resources" / "sounds" / (name + ".wav"));
    clips_[name] = c;
    return c;
}

// Replaces any clip of that name; holders of the old one keep it. The pointer must not be null, as
// its name is the key. std::move is only a cast, so the name is read before the pointer is
// emptied.
void Resources::addAudioClip(std::shared_ptr<AudioClip> c) { clips_[c->name] = std::move(c); }

// The mesh goes into this object's own map, which mesh() consults before any file, so it hides a
// file of the same name here without reaching other engines.
void Resources::addMesh(std::shared_ptr<const mesh::MeshAsset> m) { meshes_[m->name] = std::move(m); }

namespace {

// Meshes are immutable once built, so every engine of the process shares
// them: a file is read again only when it changed (its size or time).
// (Headless runs start a fresh engine per scenario restart.)
struct SharedMeshes {
    // Guards byKey and is held only for a lookup or an insert, not while a file is parsed. Two
    // threads may thus build the same mesh at once; the later insert replaces the earlier, and
    // both results stay valid.
    std::mutex lock;
    std::map<std::string, std::shared_ptr<const mesh::MeshAsset>> byKey;
};
SharedMeshes& sharedMeshes() {
    static SharedMeshes s;
    return s;
}

// The absolute path keeps engines with different roots apart, and the full mesh name separates
// "vehicles/bus" from "vehicles/bus:WheelFL", which come from one file.
std::string meshKey(const std::filesystem::path& file, std::uintmax_t size, const std::string& name) {
    std::error_code ec;
    const auto when = std::filesystem::last_write_time(file, ec);
    return std::filesystem::absolute(file, ec).string() + "|" + std::to_string(size) + "|" +
           // (the clock's count is 128 bits wide in some standard libraries)
           std::to_string(static_cast<long long>(when.time_since_epoch().count())) + "|" + name;
}

} // namespace

std::shared_ptr<const mesh::MeshAsset> Resources::mesh(const std::string& name, std::string* error) {
    if (auto it = meshes_.find(name); it != meshes_.end()) return it->second;
    std::string fileName, node, why;
    if (!splitMeshName(name, fileName, node, why)) return reportMissing<const mesh::MeshAsset>(nullptr, why, error);
    const std::string label = "resources/meshes/" + fileName + ".glb";
    const auto path = root_ / "resources" / "meshes" / (fileName + ".glb");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return reportMissing<const mesh::MeshAsset>(nullptr, "mesh \"" + name + "\" does not exist (no " + label + ")",
                                                    error);
    const auto size = std::filesystem::file_size(path, ec);
    // An empty key means the size couldn't be read; both steps on the shared map are then skipped.
    const std::string key = ec ? std::string() : meshKey(path, size, name);
    if (!key.empty()) {
        SharedMeshes& shared = sharedMeshes();
        std::lock_guard<std::mutex> hold(shared.lock);
        // The hit is also stored in this object's map, so later requests for the name return at
        // the top without touching the disk or the lock.
        if (auto it = shared.byKey.find(key); it != shared.byKey.end()) return meshes_[name] = it->second;
    }
    std::shared_ptr<const mesh::GltfFile> file;
    // Several nodes of one file are often asked for in turn; finding the parsed file here saves
    // reading and parsing it for each of them.
    for (const auto& [n, f] : recentFiles_)
        if (n == fileName) file = f;
    if (!file) {
        // Checked before reading, so an oversized file is never loaded into memory. ec comes first
        // because size means nothing after a failure; the shift by 20 turns bytes into MiB for the
        // message.
        if (ec || size > mesh::kMaxFileBytes)
            return reportMissing<const mesh::MeshAsset>(
                nullptr, label + ": " + (ec ? "cannot be read" : "larger than the " + std::to_string(mesh::kMaxFileBytes >> 20) + " MiB a mesh file may have"),
                error);
        auto bytes = readFile(path);
        if (!bytes) return reportMissing<const mesh::MeshAsset>(nullptr, label + ": cannot be read", error);
        file = mesh::parseGlb(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(), label, why);
        if (!file) return reportMissing<const mesh::MeshAsset>(nullptr, why, error);
        constexpr std::size_t kRecentFiles = 4;
        // The entry parsed longest ago goes first, at the front of the list; a hit above doesn't
        // move an entry back. Meshes already built stay in their maps.
        if (recentFiles_.size() >= kRecentFiles) recentFiles_.erase(recentFiles_.begin());
        recentFiles_.emplace_back(fileName, file);
    }
    auto m = mesh::buildMesh(*file, name, node, why);
    if (m) {
        meshes_[name] = m;
        if (!key.empty()) {
            SharedMeshes& shared = sharedMeshes();
            std::lock_guard<std::mutex> hold(shared.lock);
            shared.byKey[key] = m;
        }
    }
    return reportMissing<const mesh::MeshAsset>(std::move(m), why, error);
}

std::shared_ptr<Material> Resources::skybox() {
    // Made at the first request and kept, so callers share one material and see each other's
    // changes to it.
    if (!skybox_) {
        skybox_ = std::make_shared<Material>();
        skybox_->name = "Skybox";
        skybox_->setFloat("_Exposure", 1.0f);
    }
    return skybox_;
}

void Resources::resetSkybox(const Material* sky) {
    // Refilled in place instead of replaced, so pointers handed out earlier show the new sky. sky
    // must not be this same material, as its maps would be cleared before being copied.
    Material& m = *skybox();
    m.floats.clear();
    m.colors.clear();
    m.textures.clear();
    // Set before the copy so that it acts as a default: a sky with its own "_Exposure" of 0.5 ends
    // with 0.5, one without keeps 1. The name stays "Skybox", and textures are shared, not
    // duplicated.
    m.setFloat("_Exposure", 1.0f);
    if (!sky) return;
    for (const auto& [k, v] : sky->floats) m.floats[k] = v;
    for (const auto& [k, v] : sky->colors) m.colors[k] = v;
    for (const auto& [k, v] : sky->textures) m.textures[k] = v;
}

} // namespace engine
