/*
 * Turns scene JSON into game objects in two passes: the first builds every object and component
 * outside the world, the second sets component fields, when a reference can reach anything in the
 * file. Templates, prefab files and the file's own resources are read before or during the first
 * pass, and template copies at run time go through the same building code. Problems gather in one
 * shared message list instead of stopping at the first, and budgets shared by the whole file limit
 * its expansion. Nothing built is handed to the engine unless that list is empty, so a refused
 * file adds no objects. Validation takes the same route and drops the result.
 */
#include "platform/engine/scene_loader.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "platform/engine/animation.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/engine/resource_codecs.h"
#include "platform/engine/resources.h"

namespace engine {

namespace {

// Counts open arrays and objects: 256 may be open at once and the next one is refused. This also
// bounds the recursion of approxBytes, which walks parsed definitions.
constexpr std::size_t kMaxJsonDepth = 256;  // nesting of JSON values
// Roots are at depth 0, so depths 0 to 63 are built. Expanding an instance uses up one level as
// well, so a chain of nested instances reaches the limit sooner than plain children do.
constexpr int kMaxObjectDepth = 64;         // nesting of objects
// Messages past this number are only counted, and joined() reports how many there were.
constexpr std::size_t kMaxErrors = 25;
// What one file may expand to, templates and instances included (the
// game's largest scene is far below): more is a file that copies itself
// without end, refused before it takes the machine's memory.
constexpr std::size_t kMaxSceneObjects = 100000;
constexpr std::size_t kMaxSceneComponents = 200000;
// Charged with approxBytes of the definition before each copy is made, so an oversized expansion
// is refused before its memory is taken.
constexpr std::size_t kMaxExpandedBytes = std::size_t(128) << 20; // JSON copied by instances
constexpr std::size_t kMaxSceneTextureBytes = std::size_t(256) << 20; // the file's own textures, RGBA

// ---- messages ---------------------------------------------------------------------

class Errors {
public:
    // `file` is the label put in front of each message made by add().
    explicit Errors(std::string file) : file_(std::move(file)) {}
    // Builds "file: where: what", or "file: what" when `where` is empty. For example, file
    // "scenes/Town.json", where "/Car" and what "unknown key" give "scenes/Town.json: /Car:
    // unknown key".
    void add(const std::string& where, const std::string& what) {
        if (list_.size() < kMaxErrors) list_.push_back(file_ + ": " + (where.empty() ? "" : where + ": ") + what);
        else ++dropped_;
    }
    // For a line that already carries its own file prefix, such as a parse error with line and
    // column. It counts against the same limit as add().
    void addRaw(std::string line) {
        if (list_.size() < kMaxErrors) list_.push_back(std::move(line));
        else ++dropped_;
    }
    // Looking at the list is enough: messages are dropped only once the list is full, so a dropped
    // message implies a non-empty list.
    bool any() const { return !list_.empty(); }
    std::string joined() const {
        std::string out;
        for (const auto& l : list_) out += (out.empty() ? "" : "\n") + l;
        if (dropped_) out += "\n" + file_ + ": ... and " + std::to_string(dropped_) + " more";
        return out;
    }
    const std::string& file() const { return file_; }

private:
    std::string file_;
    std::vector<std::string> list_;
    std::size_t dropped_ = 0;
};

std::string keyList(std::initializer_list<const char*> keys) {
    std::string out;
    for (const char* k : keys) out += (out.empty() ? "" : ", ") + std::string(k);
    return out;
}

bool oneOf(const std::string& key, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (key == k) return true;
    return false;
}

// ---- parsing ------------------------------------------------------------------------

struct TooDeep {};

// Parses JSON, refusing duplicate keys (the parser would keep only the last)
// and absurd nesting.
bool parseDocument(std::string_view text, Errors& errs, Json& out) {
    // One open array or object. An object uses `keys` to spot duplicates and `key` for the member
    // being read; an array uses `index`, the number of elements finished so far, which is also the
    // position of the element being read.
    struct Frame {
        bool object;
        std::set<std::string> keys;
        std::string key;
        std::size_t index = 0;
    };
    std::vector<Frame> stack;
    // Path of the innermost open container. Its own frame is left out because its `key` still
    // holds the member before the duplicate. In {"objects": [{"name": "A", "name": "B"}]} the
    // frames are the document (key "objects"), the array (index 0) and the object, which gives
    // "objects[0]".
    auto where = [&] {
        std::string p;
        for (const auto& f : stack) {
            if (&f == &stack.back()) break;
            if (f.object) p += (p.empty() ? "" : ".") + f.key;
            else p += "[" + std::to_string(f.index) + "]";
        }
        return p;
    };
    // Advances the enclosing array past a finished element. Objects need no such step, since the
    // next key replaces the current one.
    auto elementDone = [&] {
        if (!stack.empty() && !stack.back().object) ++stack.back().index;
    };
    auto cb = [&](int, Json::parse_event_t ev, Json& parsed) -> bool {
        switch (ev) {
        case Json::parse_event_t::object_start:
        case Json::parse_event_t::array_start:
            // Checked before the push, so the stack holds at most kMaxJsonDepth frames. The
            // exception is the way out of the parser from inside its callback, and it is caught
            // below.
            if (stack.size() >= kMaxJsonDepth) throw TooDeep{};
            stack.push_back({ev == Json::parse_event_t::object_start, {}, {}, 0});
            break;
        case Json::parse_event_t::object_end:
        case Json::parse_event_t::array_end:
            // The closed container must leave the stack before elementDone runs, which then
            // advances its parent. The other way round, a closing array would advance its own
            // index and the parent's would stay behind.
            if (!stack.empty()) stack.pop_back();
            elementDone();
            break;
        case Json::parse_event_t::key: {
            if (stack.empty() || !parsed.is_string()) break;
            Frame& f = stack.back();
            const std::string& k = parsed.get_ref<const std::string&>();
            if (!f.keys.insert(k).second) {
                // Two frames with "templates" as the document's current key mean that the
                // duplicate is a template's name, which gets a message of its own.
                if (stack.size() == 2 && stack[0].key == "templates")
                    errs.add("", "duplicate template name \"" + k + "\"");
                else {
                    const std::string w = where();
                    errs.add(w, "duplicate key \"" + k + "\"");
                }
            }
            f.key = k;
            break;
        }
        case Json::parse_event_t::value: elementDone(); break;
        }
        return true;
    };
    try {
        out = Json::parse(text.begin(), text.end(), cb);
        // A duplicate key does not stop the parser, so one run reports all of them and the
        // document is refused here. `errs` must come in empty: an earlier message would make a
        // good document fail.
        return !errs.any();
    } catch (const TooDeep&) {
        errs.add("", "malformed JSON: values nest deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    } catch (const Json::parse_error& e) {
        const std::size_t pos = e.byte > 0 ? std::min<std::size_t>(e.byte - 1, text.size()) : 0;
        std::size_t line = 1, col = 1;
        for (std::size_t i = 0; i < pos; ++i) {
            if (text[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        std::string what = e.what();
        if (auto c = what.find("column"); c != std::string::npos)
            if (auto colon = what.find(": ", c); colon != std::string::npos) what = what.substr(colon + 2);
        // Control characters become '?' so that a message stays on one line, since joined()
        // separates messages by newlines. The cast to unsigned keeps bytes from 0x80 up, which may
        // be negative as char, out of the first test, so UTF-8 text survives.
        for (char& ch : what) // the parser echoes what it read last
            if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = '?';
        errs.addRaw(errs.file() + ":" + std::to_string(line) + ":" + std::to_string(col) + ": malformed JSON: " + what);
    } catch (const std::exception& e) {
        errs.add("", std::string("malformed JSON: ") + e.what());
    }
    return false;
}

// ---- resolving ------------------------------------------------------------------------

struct TemplateSet {
    // The transparent comparison lets resolveTemplate search with a string_view without making a
    // string.
    std::map<std::string, TemplateRef, std::less<>> byName;
};

// A scene file's own "resources" block, consulted before the engine's.
struct LocalResources {
    // Kept apart from the engine's resources until the whole file has passed. loadSceneFile then
    // registers both maps with the engine, so a refused or merely validated file leaves none of
    // its own entries there.
    std::map<std::string, std::shared_ptr<Texture>> textures;
    std::map<std::string, std::shared_ptr<Material>> materials;
};

// Answers the references met while fields are set. What it can reach depends on which pointers are
// filled in: a scene file sets `roots` and `local`, while a template copy made at run time leaves
// both null and looks in the live world and the engine's resources. Builder::configure changes
// `treeRoot` from node to node.
class Resolver : public RefResolver, public ResourceSource {
public:
    const std::vector<std::shared_ptr<GameObject>>* roots = nullptr; // the file's roots, off-world
    const Engine* live = nullptr;                                     // the live world
    GameObject* treeRoot = nullptr;                                   // for "." and "./A/B"
    const TemplateSet* templates = nullptr;
    const LocalResources* local = nullptr;
    Resources* resources = nullptr;

    // Malformed and ambiguous paths throw FieldError; a well-formed path that leads nowhere gives
    // nullptr. For "/Car/Wheel", `rest` is "Car/Wheel" and `first` is "Car", and walk follows
    // "Wheel" from the root found.
    GameObject* resolveObject(std::string_view path) const override {
        const std::string shown(path);
        if (path == "." || path.starts_with("./")) {
            if (!treeRoot) throw FieldError("relative reference \"" + shown + "\" outside a tree");
            return path == "." ? treeRoot : walk(*treeRoot, path.substr(2), shown);
        }
        if (!path.starts_with("/") || path.size() < 2)
            throw FieldError("reference \"" + shown +
                             "\" is not a path: start it with \"/\" (from the scene's roots) or \"./\" (from the "
                             "root of this tree)");
        std::string_view rest = path.substr(1);
        const auto slash = rest.find('/');
        const std::string_view first = rest.substr(0, slash);
        checkStep(first, shown);
        // The file's roots are searched first because they are not yet in the live world, where
        // findPath could see them. Matches are counted to the end, so that two roots of the same
        // name are an error and not a silent choice of one.
        if (roots) {
            GameObject* match = nullptr;
            int count = 0;
            for (const auto& r : *roots)
                if (r && r->name() == first) {
                    match = r.get();
                    ++count;
                }
            if (count > 1)
                throw FieldError("reference \"" + shown + "\" is ambiguous: the scene has " + std::to_string(count) +
                                 " roots named \"" + std::string(first) + "\"");
            // A root found in the file settles the matter: if the rest of the path is missing
            // below it, the answer is nullptr, and a live object with the same path is not tried.
            if (match) return slash == std::string_view::npos ? match : walk(*match, rest.substr(slash + 1), shown);
        }
        return live ? live->findPath(path) : nullptr;
    }

    TemplateRef resolveTemplate(std::string_view name) const override {
        if (!templates) return nullptr;
        auto it = templates->byName.find(name);
        return it == templates->byName.end() ? nullptr : it->second;
    }

    std::shared_ptr<Material> findMaterial(const std::string& name, std::string& error) const override {
        // An entry in the file's own block hides an engine resource of the same name.
        if (local)
            if (auto it = local->materials.find(name); it != local->materials.end()) return it->second;
        return ResourcesSource(resources).findMaterial(name, error);
    }
    std::shared_ptr<Texture> findTexture(const std::string& name, std::string& error) const override {
        if (local)
            if (auto it = local->textures.find(name); it != local->textures.end()) return it->second;
        return ResourcesSource(resources).findTexture(name, error);
    }
    std::shared_ptr<AudioClip> findAudioClip(const std::string& name, std::string& error) const override {
        return ResourcesSource(resources).findAudioClip(name, error);
    }
    std::shared_ptr<const mesh::MeshAsset> findMesh(const std::string& name, std::string& error) const override {
        return ResourcesSource(resources).findMesh(name, error);
    }

private:
    static void checkStep(std::string_view step, const std::string& shown) {
        if (step.empty()) throw FieldError("reference \"" + shown + "\" has an empty step");
        if (step == "..") throw FieldError("reference \"" + shown + "\": \"..\" is not supported");
    }
    // Follows child names down from `from`, skipping children about to be destroyed. An empty
    // `rest` gives `from` itself, so "./" means the same as ".".
    static GameObject* walk(GameObject& from, std::string_view rest, const std::string& shown) {
        GameObject* cur = &from;
        while (!rest.empty()) {
            const auto slash = rest.find('/');
            const std::string_view step = rest.substr(0, slash);
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
            // For "A/" the first step leaves `rest` empty, which would end the loop as a success.
            // Checking the empty step here turns the trailing slash into an error.
            if (slash != std::string_view::npos && rest.empty()) checkStep(rest, shown); // trailing '/'
            checkStep(step, shown);
            if (step == ".") continue;
            GameObject* next = nullptr;
            int count = 0;
            for (const auto& c : cur->children())
                if (c->name() == step && !c->destroyPending()) {
                    if (!next) next = c.get();
                    ++count;
                }
            // All matching children are counted before one is taken, so the result does not depend
            // on the order of siblings that share a name.
            if (count > 1)
                throw FieldError("reference \"" + shown + "\" is ambiguous: " + cur->path() + " has " +
                                 std::to_string(count) + " children named \"" + std::string(step) + "\"");
            if (!next) return nullptr;
            cur = next;
        }
        return cur;
    }
};

// ---- limits ------------------------------------------------------------------------

// What building one file has used so far, across every builder it runs.
struct Budget {
    // buildScene shares one budget between its objects and its template checks, so they count
    // together. A Builder that gets none, as in copyTemplate, counts in its own.
    std::size_t objects = 0;
    std::size_t components = 0;
    std::size_t expandedBytes = 0;
    bool exceeded = false; // said once; nothing more is built
};

// About what a JSON value takes in memory.
std::size_t approxBytes(const Json& j) {
    // An estimate: one Json per value, the length of each string, and for an object member its key
    // and a flat 32 bytes. {"a": "xy"} comes to 2 * sizeof(Json) + 35, the 35 being 1 for the key,
    // 32 for the member and 2 for the text.
    std::size_t n = sizeof(Json);
    if (j.is_string()) n += j.get_ref<const std::string&>().size();
    else if (j.is_array())
        for (const Json& e : j) n += approxBytes(e);
    else if (j.is_object())
        for (auto& [k, v] : j.items()) n += k.size() + 32 + approxBytes(v);
    return n;
}

std::string mib(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// ---- instances ----------------------------------------------------------------------

// Where an instance entry finds the object it copies: a template of the same
// file first, then assets/prefabs/<name>.json. Prefab files are read and
// parsed once per build.
class PrefabLibrary {
public:
    const TemplateSet* templates = nullptr;
    std::filesystem::path folder; // assets/prefabs; empty: templates only
    // Templates that an instance copied unchanged (no overrides, nothing
    // added): building the file has checked them as a copy would be.
    std::set<std::string, std::less<>> copiedAsTheyAre;

    // The definition named `name`, or null with `why` set.
    const Json* find(const std::string& name, std::string& why) {
        // A template hides a prefab file of the same name. The pointers returned stay good while
        // more names are looked up: definitions belong to shared templates or to entries of a
        // std::map, which do not move on insertion.
        if (templates)
            if (auto it = templates->byName.find(name); it != templates->byName.end()) return &it->second->definition;
        // The name becomes part of a file path below, so it is checked before the disk is touched.
        if (!isPlainResourceName(name)) {
            why = "a prefab name is a plain name";
            return nullptr;
        }
        // Failures are remembered too: a non-empty second member is the reason, so a missing
        // prefab used a hundred times is looked for once and gives the same message each time.
        if (auto it = files_.find(name); it != files_.end()) {
            why = it->second.second;
            return it->second.second.empty() ? &it->second.first : nullptr;
        }
        auto& [def, error] = files_[name];
        const std::filesystem::path file = folder / (name + ".json");
        // With an error code, trouble in the file system counts as "no such file" instead of
        // throwing.
        std::error_code ec;
        if (folder.empty() || !std::filesystem::is_regular_file(file, ec)) {
            error = "names no template of this file and no prefab (prefabs/" + name + ".json)";
        } else {
            std::ifstream in(file, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            // A separate list, so that messages carry the prefab's own label; they are then folded
            // into the one reason that the instance reports.
            Errors errs("prefabs/" + name + ".json");
            if (!in || !parseDocument(text.str(), errs, def)) error = "prefab does not parse: " + errs.joined();
            else if (!def.is_object()) error = "prefabs/" + name + ".json holds " + jsonTypeName(def) + ", not an object";
        }
        why = error;
        return error.empty() ? &def : nullptr;
    }

private:
    std::map<std::string, std::pair<Json, std::string>> files_;
};

// Keys that an instance entry or an override may replace on an object. They have to agree with
// what Builder::build accepts: a key known only there would be refused on an instance and taken
// for a component class in an override. "components" and "children" are not listed because an
// instance adds to them.
const char* const kObjectKeys[] = {"name", "tag", "active", "position", "rotation", "scale", "surviveSceneLoads"};

bool isObjectKey(const std::string& k) {
    for (const char* o : kObjectKeys)
        if (k == o) return true;
    return false;
}

// The name an entry gives its object: its "name", or for an instance
// without one, the name of what it copies.
std::string entryName(const Json& e) {
    // Override paths match children by this name as well, so a child {"instance": "Wheel"} without
    // a name is reached by the step "Wheel". The result is empty when neither key holds a string.
    if (e.contains("name") && e["name"].is_string()) return e["name"].get<std::string>();
    if (e.contains("instance") && e["instance"].is_string()) return e["instance"].get<std::string>();
    return {};
}

// The entry at `path` below `node` (child names, "." for `node` itself), or
// the instance entry that the path enters together with the rest of the
// path inside it.
std::pair<Json*, std::string> overrideTarget(Json& node, std::string_view path) {
    // The pointer returned points into `node`, so the caller edits the copy in place. The second
    // part is "." when the path was followed to its end.
    Json* cur = &node;
    while (!path.empty() && path != ".") {
        // The contents of a nested instance are not there until it is expanded, so the walk stops
        // at its entry. With "Wheel/Hub", where Wheel is an instance, the result is the Wheel
        // entry and "Hub".
        if (cur != &node && cur->contains("instance")) return {cur, std::string(path)};
        const auto slash = path.find('/');
        const std::string step(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (step.empty() || step == "." || step == "..") throw FieldError("override path has a step \"" + step + "\"");
        Json* next = nullptr;
        // contains() goes first because operator[] on a non-const object would insert a null
        // "children" into the entry.
        if (cur->contains("children") && (*cur)["children"].is_array())
            for (Json& c : (*cur)["children"])
                if (c.is_object() && entryName(c) == step) {
                    if (next) throw FieldError("override path: two children are named \"" + step + "\"");
                    next = &c;
                }
        if (!next) throw FieldError("override path: no child named \"" + step + "\"");
        cur = next;
    }
    return {cur, "."};
}

// Sets the fields of the first component of class `type` on `entry`.
void overrideComponent(Json& entry, const std::string& type, const Json& fields) {
    if (!fields.is_object()) throw FieldError(type + ": expected an object of fields, found " + jsonTypeName(fields));
    // Only the first component of the class is changed; a second one of the same class on this
    // object cannot be reached by an override.
    if (entry.contains("components") && entry["components"].is_array())
        for (Json& c : entry["components"])
            if (c.is_object() && c.value("type", std::string()) == type) {
                // Each value goes where the field already stands, because configure reports a
                // field given both inline and in "fields". With {"type": "Light", "fields":
                // {"range": 5}}, overriding range with 8 must write fields.range. "enabled"
                // belongs to the component entry itself, while fields that are really called
                // "type" or "fields" fit only in the block, since inline those names have another
                // meaning.
                for (auto& [k, v] : fields.items()) {
                    if (k == "enabled") c[k] = v;
                    else if (k == "type" || k == "fields" || (c.contains("fields") && c["fields"].contains(k)))
                        c["fields"][k] = v;
                    else c[k] = v;
                }
                return;
            }
    throw FieldError("the object has no " + type + " component");
}

// An instance entry {"instance": NAME, "name": ..., "position": ..., ...,
// "overrides": {PATH: {KEY: VALUE, CLASS: {FIELD: VALUE}}}, "components": [...],
// "children": [...]} turned into a plain object entry: a copy of NAME's
// definition with the entry's object keys in place of its own, the entry's
// components and children after its own, and every override applied.
Json expandInstance(const Json& entry, const Json& prefab) {
    // Works on a copy, as the same definition serves other instances. The name is then taken from
    // the entry, so a name on the prefab's own root has no effect.
    Json out = prefab;
    out["name"] = entryName(entry);
    for (auto& [key, value] : entry.items()) {
        if (key == "instance" || key == "overrides" || key == "name") continue;
        if (isObjectKey(key)) {
            out[key] = value;
        } else if (key == "children" || key == "components") {
            if (!value.is_array()) throw FieldError(key + ": expected a list, found " + jsonTypeName(value));
            if (!out.contains(key)) out[key] = Json::array();
            // Appended after the prefab's own, so the existing children and components keep their
            // positions.
            for (const Json& c : value) out[key].push_back(c);
        } else {
            throw FieldError("unknown key \"" + key + "\" of an instance (instance, name, tag, active, position, "
                             "rotation, scale, surviveSceneLoads, overrides, components, children)");
        }
    }
    // Overrides come last. They can therefore reach children and components that the entry itself
    // has just added, and a "position" under "." wins over the entry's own "position".
    if (entry.contains("overrides")) {
        const Json& overrides = entry["overrides"];
        if (!overrides.is_object())
            throw FieldError("overrides: expected an object of paths, found " + jsonTypeName(overrides));
        for (auto& [path, change] : overrides.items()) {
            try {
                if (!change.is_object()) throw FieldError("expected an object, found " + jsonTypeName(change));
                auto [target, rest] = overrideTarget(out, path);
                // The target is a nested instance that is still unexpanded, so the change is
                // handed down to its entry under the rest of the path and applied when build()
                // expands it. The merge is recursive: if the entry already overrides one field of
                // a component on "Hub" and this change sets another, both remain, and on the same
                // field this outer change wins.
                if (rest != ".") {
                    (*target)["overrides"][rest].update(change, true);
                    continue;
                }
                for (auto& [key, value] : change.items()) {
                    // The path ends on a nested instance. Its components are not in the entry yet,
                    // so the change is stored as its "." override. A "name" passes here but is
                    // refused when that instance is expanded.
                    if (target->contains("instance") && target != &out) {
                        (*target)["overrides"]["."][key] = value;
                    } else if (isObjectKey(key)) {
                        if (key == "name") throw FieldError("an override cannot rename an object");
                        (*target)[key] = value;
                    } else {
                        // Any key that is not an object key is taken as the class name of a
                        // component.
                        overrideComponent(*target, key, value);
                    }
                }
            } catch (const FieldError& e) {
                throw FieldError("overrides \"" + path + "\": " + e.what());
            }
        }
    }
    return out;
}

// ---- building -----------------------------------------------------------------------

struct Node {
    // Both pointers are non-owning: the tree's root, held by whoever called build(), keeps the
    // objects alive. The JSON pointers lead into the document, a template, a prefab or an expanded
    // instance, all of which must live until configure has run.
    GameObject* object;
    GameObject* root;
    std::string path; // as messages show it
    std::vector<std::pair<std::shared_ptr<Component>, const Json*>> components;
};

// Builds object trees off-world (pass one) and sets their components' fields
// (pass two, once every object and component of the file exists).
class Builder {
public:
    // `context` is put before the object path in messages. Without `prefabs`, instances are
    // refused. budget_ may point at this object's own member, so a copied Builder would go on
    // counting in the original.
    Builder(Errors& errs, std::string context, PrefabLibrary* prefabs = nullptr, Budget* budget = nullptr)
        : errs_(errs), context_(std::move(context)), prefabs_(prefabs), budget_(budget ? budget : &ownBudget_) {}

    // `forcedName`: a template root takes the template's name. `treeRoot`:
    // what "." means for the object's references (null: the object itself
    // when it has no parent, else its parent's tree root).
    std::shared_ptr<GameObject> build(const Json& def, GameObject* parent, const std::string& parentPath,
                                      std::size_t index, const std::string* forcedName, int depth = 0,
                                      GameObject* treeRoot = nullptr) {
        // Used until the name is known: the third child of /Car is "/Car/[2]".
        const std::string fallbackPath = parentPath + "/[" + std::to_string(index) + "]";
        if (!def.is_object()) {
            error(fallbackPath, "expected an object, found " + jsonTypeName(def));
            return nullptr;
        }
        if (depth >= kMaxObjectDepth) {
            error(fallbackPath, "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
            return nullptr;
        }
        // Taken before the object budget is charged. The expanded entry comes back through build()
        // and is counted then, so an instance costs one object and not two.
        if (def.contains("instance")) return buildInstance(def, parent, parentPath, index, forcedName, depth);
        if (!spend(budget_->objects, 1, kMaxSceneObjects, std::to_string(kMaxSceneObjects) + " objects")) return nullptr;
        // The name first: every later message names the object's path.
        std::string name;
        std::string path = fallbackPath;
        const Json* nameJ = def.contains("name") ? &def["name"] : nullptr;
        if (forcedName) {
            name = *forcedName;
            path = parentPath + "/" + name;
            // A definition may leave the name out, but a different one is an error, since the
            // object is going to carry the template's name.
            if (nameJ && !(nameJ->is_string() && nameJ->get_ref<const std::string&>() == name))
                error(path, "a template's root is named after the template (\"" + name + "\"), found " +
                                (nameJ->is_string() ? "\"" + nameJ->get<std::string>() + "\"" : jsonTypeName(*nameJ)));
        } else if (!nameJ) {
            error(path, "an object needs a \"name\"");
        } else if (!nameJ->is_string() || nameJ->get_ref<const std::string&>().empty()) {
            error(path, "name: expected a non-empty string, found " + jsonTypeName(*nameJ));
        } else if (nameJ->get_ref<const std::string&>().find('/') != std::string::npos) {
            // References and override paths split at '/', so such an object could not be named in
            // either.
            error(path, "name \"" + nameJ->get<std::string>() + "\" contains '/'");
        } else {
            name = nameJ->get<std::string>();
            path = parentPath + "/" + name;
        }

        auto obj = std::make_shared<GameObject>(name.empty() ? "GameObject" : name);
        if (parent) obj->setParent(parent, false);
        // A plain child takes its parent's tree root and a parentless object is its own. The root
        // of an instance starts with its parent's too, and rootInstance corrects that once the
        // instance is complete.
        if (!treeRoot) treeRoot = parent ? treeRootOf(parent) : obj.get();
        treeRoots_[obj.get()] = treeRoot;
        Node node{obj.get(), treeRoot, path, {}};
        const Json* components = nullptr;
        const Json* children = nullptr;
        // The try block sits inside the loop, so one bad value costs one message and the remaining
        // keys are still read.
        for (auto& [key, value] : def.items()) {
            try {
                if (key == "name") continue;
                if (key == "tag") {
                    obj->setTag(FieldCodec<std::string>::fromJson(value, none_));
                } else if (key == "active") {
                    obj->setActive(FieldCodec<bool>::fromJson(value, none_));
                } else if (key == "position") {
                    obj->transform().setLocalPosition(FieldCodec<Vec3>::fromJson(value, none_));
                } else if (key == "rotation") {
                    obj->transform().setLocalEulerAngles(FieldCodec<Vec3>::fromJson(value, none_));
                } else if (key == "scale") {
                    obj->transform().setLocalScale(FieldCodec<Vec3>::fromJson(value, none_));
                } else if (key == "surviveSceneLoads") {
                    const bool s = FieldCodec<bool>::fromJson(value, none_);
                    if (s && parent) throw FieldError("only a root object survives scene loads");
                    if (s) obj->setSurviveSceneLoads(true);
                } else if (key == "components") {
                    if (!value.is_array()) throw FieldError("expected a list, found " + jsonTypeName(value));
                    components = &value;
                } else if (key == "children") {
                    if (!value.is_array()) throw FieldError("expected a list, found " + jsonTypeName(value));
                    children = &value;
                } else {
                    error(path, "unknown key \"" + key + "\" (" +
                                    keyList({"name", "tag", "active", "position", "rotation", "scale",
                                             "surviveSceneLoads", "components", "children"}) +
                                    ")");
                }
            } catch (const std::exception& e) {
                error(path, key + ": " + e.what());
            }
        }
        // Components and children wait until all keys are read, so the order of keys in the file
        // does not matter: tag, active state and transform are set before a component is attached.
        if (components)
            for (std::size_t i = 0; i < components->size(); ++i) addComponent(*obj, node, (*components)[i], i);
        // The node must be stored after addComponent has filled it and before the children are
        // built. This puts parents ahead of their children in nodes_ and keeps each instance's
        // nodes in one run that starts at its root, which rootInstance relies on.
        nodes_.push_back(std::move(node));
        if (children)
            for (std::size_t i = 0; i < children->size(); ++i)
                build((*children)[i], obj.get(), path, i, nullptr, depth + 1);
        return obj;
    }

    // An instance is expanded into a plain entry and built as its own tree:
    // relative references inside it count from the instance's root.
    std::shared_ptr<GameObject> buildInstance(const Json& def, GameObject* parent, const std::string& parentPath,
                                              std::size_t index, const std::string* forcedName, int depth) {
        const std::string name = entryName(def);
        const std::string path = parentPath + "/" + (name.empty() ? "[" + std::to_string(index) + "]" : name);
        const Json& which = def["instance"];
        if (!which.is_string() || which.get_ref<const std::string&>().empty()) {
            error(path, "instance: expected the name of a template or prefab, found " + jsonTypeName(which));
            return nullptr;
        }
        const std::string prefabName = which.get<std::string>();
        // The list holds the names being expanded around this entry, so longer circles are caught
        // too: with [Car, Wheel] open, a Car inside Wheel is refused. Two Cars side by side are
        // fine, because each name is removed when its expansion ends.
        if (std::find(expanding_.begin(), expanding_.end(), prefabName) != expanding_.end()) {
            error(path, "instance of " + prefabName + " inside itself");
            return nullptr;
        }
        // This text stands when there is no library; otherwise find() replaces it.
        std::string why = "names no template of this file";
        const Json* prefab = prefabs_ ? prefabs_->find(prefabName, why) : nullptr;
        if (!prefab) {
            error(path, "instance \"" + prefabName + "\": " + why);
            return nullptr;
        }
        if (budget_->exceeded ||
            !spend(budget_->expandedBytes, approxBytes(*prefab), kMaxExpandedBytes, mib(kMaxExpandedBytes) + " of copies"))
            return nullptr;
        try {
            owned_.push_back(expandInstance(def, *prefab));
        } catch (const std::exception& e) {
            error(path, "instance of " + prefabName + ": " + e.what());
            return nullptr;
        }
        // Needed when a template's definition is itself an instance: the expanded entry would
        // otherwise carry the name of what it copies, and build() would report it as a wrong
        // template name.
        if (forcedName) owned_.back()["name"] = *forcedName;
        // Entries that change the content are left out, since an override may replace a bad value
        // or an addition may alter the object, and a good result would then say nothing about the
        // definition. buildScene skips its separate check for the names noted here.
        if (!def.contains("overrides") && !def.contains("components") && !def.contains("children"))
            prefabs_->copiedAsTheyAre.insert(prefabName);
        expanding_.push_back(prefabName);
        // Taken before building, so the nodes from this index to the end are those of this
        // instance.
        const std::size_t firstNode = nodes_.size();
        auto obj = build(owned_.back(), parent, parentPath, index, forcedName, depth + 1, nullptr);
        expanding_.pop_back();
        if (obj) rootInstance(obj.get(), firstNode);
        return obj;
    }

    // Pass two: every configured field, with references resolved by `res`.
    void configure(Resolver& res) {
        // Must run after every build() call, so that a field can refer to an object that comes
        // later in the file. The tree root is set for each node because instances inside one scene
        // have their own.
        for (const Node& n : nodes_) {
            res.treeRoot = n.root;
            for (const auto& [comp, def] : n.components) {
                const ClassInfo& info = comp->classInfo();
                for (auto& [key, value] : def->items())
                    if (key != "type" && key != "enabled" && key != "fields") setField(n, *comp, info, key, value, res);
                if (!def->contains("fields")) continue;
                const Json& fields = (*def)["fields"];
                if (!fields.is_object()) {
                    error(n.path + ": " + info.name + ".fields", "expected an object of fields, found " + jsonTypeName(fields));
                    continue;
                }
                for (auto& [key, value] : fields.items()) {
                    // The three excluded names have a meaning of their own on the component entry,
                    // so finding them there does not mean the field was given. Inside the block
                    // they are ordinary field names.
                    if (def->contains(key) && key != "type" && key != "enabled" && key != "fields")
                        error(n.path + ": " + info.name + "." + key, "is given twice (inline and in \"fields\")");
                    else
                        setField(n, *comp, info, key, value, res);
                }
            }
        }
    }

private:
    void setField(const Node& n, Component& comp, const ClassInfo& info, const std::string& key, const Json& value,
                  const Resolver& res) {
        const std::string where = n.path + ": " + info.name + "." + key;
        const FieldInfo* f = info.field(key);
        if (!f) {
            error(where, "unknown field");
            return;
        }
        if (!f->configured) {
            error(where, f->typeName == "computed" ? "is a computed value, not set in scene files"
                                                    : "is a state field, kept by the code and not set in scene files");
            return;
        }
        try {
            // Type mistakes and bad references arrive as exceptions; catching them per field lets
            // the other fields be checked too.
            f->set(comp, value, res);
        } catch (const std::exception& e) {
            error(where, e.what());
        }
    }

    void addComponent(GameObject& obj, Node& node, const Json& def, std::size_t index) {
        // Up to the point where the type is known, messages name the component by its place in the
        // list. A component that fails any check is neither attached nor recorded, so its fields
        // get no further messages.
        if (!spend(budget_->components, 1, kMaxSceneComponents, std::to_string(kMaxSceneComponents) + " components"))
            return;
        const std::string at = node.path;
        if (!def.is_object()) {
            error(at, "components[" + std::to_string(index) + "]: expected an object, found " + jsonTypeName(def));
            return;
        }
        if (!def.contains("type") || !def["type"].is_string()) {
            error(at, "components[" + std::to_string(index) + "]: a component needs a \"type\" naming its class");
            return;
        }
        const std::string type = def["type"].get<std::string>();
        const ClassInfo* info = ClassRegistry::global().find(type);
        if (!info) {
            error(at + ": " + type, "unknown component class");
            return;
        }
        if (!info->create) {
            error(at + ": " + type, "is an abstract class");
            return;
        }
        std::shared_ptr<Component> c = info->create();
        if (def.contains("enabled")) {
            // A wrong "enabled" is reported but the component is still attached, so its fields are
            // checked in the same run.
            if (!def["enabled"].is_boolean())
                error(at + ": " + type + ".enabled", "expected a bool, found " + jsonTypeName(def["enabled"]));
            else
                c->setEnabled(def["enabled"].get<bool>());
        }
        // The object gets its copy of the pointer first; the next line moves `c` away.
        obj.addComponent(c);
        node.components.emplace_back(std::move(c), &def);
    }

    void error(const std::string& where, const std::string& what) { errs_.add(context_ + where, what); }

    // Counts `n` more against `limit`; false, said once for the file, past it.
    bool spend(std::size_t& used, std::size_t n, std::size_t limit, const std::string& what) {
        // The flag makes every later charge fail without a message, so building winds down and the
        // limit is reported once.
        if (budget_->exceeded) return false;
        used += n;
        // Reaching the limit is allowed: object 100000 is built and object 100001 sets the flag.
        if (used <= limit) return true;
        budget_->exceeded = true;
        errs_.add("", "the scene expands to more than " + what +
                          " (templates and instances included), more than any scene needs");
        return false;
    }

    GameObject* treeRootOf(GameObject* o) const {
        // Objects built here are in the map; for one that is not, the top of its hierarchy serves.
        auto it = treeRoots_.find(o);
        return it == treeRoots_.end() ? o->root() : it->second;
    }

    // Makes `instance` the tree root of itself and of everything built under
    // it (the nodes from `firstNode` on) that counted from the instance's
    // former tree root; inner instances keep their own.
    void rootInstance(GameObject* instance, std::size_t firstNode) {
        // Inner instances finish first and have been given their own root by now, so they no
        // longer match `former` and are left alone. With instance A under W holding a plain B and
        // an inner instance C, A and B change from W to A while C keeps C. For an instance without
        // a parent, `former` is already the instance and nothing changes.
        GameObject* former = treeRoots_[instance];
        for (std::size_t i = firstNode; i < nodes_.size(); ++i) {
            Node& n = nodes_[i];
            if (n.root != former) continue;
            n.root = instance;
            treeRoots_[n.object] = instance;
        }
    }

    // Resolver for the object's own keys, which are read in pass one and hold plain values.
    struct NoRefs : RefResolver {
        GameObject* resolveObject(std::string_view) const override { return nullptr; }
        TemplateRef resolveTemplate(std::string_view) const override { return nullptr; }
    };

    Errors& errs_;
    std::string context_;
    PrefabLibrary* prefabs_;
    Budget ownBudget_;
    Budget* budget_;
    std::vector<Node> nodes_;
    std::map<GameObject*, GameObject*> treeRoots_;
    // A deque because push_back leaves existing elements where they are. In a vector, a nested
    // instance could move the outer one while its components are being read and recorded by
    // address.
    std::deque<Json> owned_;              // expanded instances; nodes point into them
    std::vector<std::string> expanding_;  // the instances being expanded, outermost first
    NoRefs none_;
};

// ---- whole files ---------------------------------------------------------------------

struct BuiltScene {
    std::vector<std::shared_ptr<GameObject>> roots;
    // Shared so that the loader state can keep the set for run-time copies after this struct is
    // gone.
    std::shared_ptr<TemplateSet> templates = std::make_shared<TemplateSet>();
    LocalResources local;
    std::shared_ptr<Material> sky; // the file's own sky, when it sets one
};

void readResourcesBlock(const Json& block, Resources* resources, LocalResources& local, Errors& errs) {
    if (!block.is_object()) {
        errs.add("resources", "expected an object, found " + jsonTypeName(block));
        return;
    }
    for (auto& [key, value] : block.items())
        if (key != "textures" && key != "materials") errs.add("resources", "unknown key \"" + key + "\" (textures, materials)");
    // Gives null both for an absent section and for one of the wrong type, but reports only the
    // latter.
    auto section = [&](const char* name) -> const Json* {
        if (!block.contains(name)) return nullptr;
        const Json& s = block[name];
        if (!s.is_object()) {
            errs.add(std::string("resources.") + name, "expected an object of named entries, found " + jsonTypeName(s));
            return nullptr;
        }
        return &s;
    };
    // Textures come before materials, because the materials' lookup below searches the ones stored
    // here.
    if (const Json* textures = section("textures")) {
        std::size_t bytes = 0;
        for (auto& [name, def] : textures->items()) {
            const std::string where = "resources.textures." + name;
            if (!isPlainResourceName(name)) {
                errs.add(where, "a texture name is a plain name");
                continue;
            }
            std::string why;
            auto t = makeProceduralTexture(name, def, why);
            if (!t) {
                errs.add(where, why);
                continue;
            }
            // The sum covers the whole block. The texture that passes the limit is not stored and
            // the loop ends, as any further one would be over it too.
            bytes += t->rgba.size();
            if (bytes > kMaxSceneTextureBytes) {
                errs.add(where, "the file's textures take more than " + mib(kMaxSceneTextureBytes) +
                                    " of memory, more than any scene needs");
                break;
            }
            local.textures[name] = std::move(t);
        }
    }
    if (const Json* materials = section("materials")) {
        for (auto& [name, def] : materials->items()) {
            const std::string where = "resources.materials." + name;
            if (!isPlainResourceName(name)) {
                errs.add(where, "a material name is a plain name");
                continue;
            }
            auto lookup = [&](const std::string& tex, std::string& e) -> std::shared_ptr<Texture> {
                if (auto it = local.textures.find(tex); it != local.textures.end()) return it->second;
                return ResourcesSource(resources).findTexture(tex, e);
            };
            std::string why;
            if (auto m = makeMaterial(name, def, lookup, why)) local.materials[name] = std::move(m);
            else errs.add(where, why);
        }
    }
}

// Parses and builds a whole file off-world. `live`: the world that absolute
// references may also reach (objects that survived the last scene).
bool buildScene(std::string_view text, const std::string& label, const Engine* live, Resources* resources,
                BuiltScene& out, std::string& error) {
    Errors errs(label);
    Json doc;
    // Without a sound document there is nothing more to check, so this and the next test return at
    // once; the problems found later are collected.
    if (!parseDocument(text, errs, doc)) {
        error = errs.joined();
        return false;
    }
    if (!doc.is_object()) {
        errs.add("", "a scene file holds an object {\"objects\": [...], \"templates\": {...}}, found " + jsonTypeName(doc));
        error = errs.joined();
        return false;
    }
    for (auto& [key, value] : doc.items())
        if (!oneOf(key, {"scene", "sky", "objects", "templates", "resources"}))
            errs.add("", "unknown key \"" + key + "\" (" + keyList({"scene", "sky", "objects", "templates", "resources"}) +
                             ")");
    if (doc.contains("scene")) {
        const Json& s = doc["scene"];
        // For the label "assets/scenes/Town.json" the stem is "Town". The "scene" key may be left
        // out, but if given it has to match the file's name.
        const std::string stem = std::filesystem::path(label).stem().string();
        if (!s.is_string()) errs.add("scene", "expected the scene's name, found " + jsonTypeName(s));
        else if (s.get_ref<const std::string&>() != stem)
            errs.add("scene", "the file of scene \"" + s.get<std::string>() + "\" is named " + stem + ".json");
    }
    // Read before the sky, whose material may use textures from this block.
    if (doc.contains("resources")) readResourcesBlock(doc["resources"], resources, out.local, errs);
    if (doc.contains("sky")) {
        auto lookup = [&](const std::string& tex, std::string& e) -> std::shared_ptr<Texture> {
            if (auto it = out.local.textures.find(tex); it != out.local.textures.end()) return it->second;
            return ResourcesSource(resources).findTexture(tex, e);
        };
        std::string why;
        out.sky = makeMaterial("Skybox", doc["sky"], lookup, why);
        if (!out.sky) errs.add("sky", why);
    }

    // Templates are known by name before anything refers to them.
    const Json* templates = nullptr;
    if (doc.contains("templates")) {
        if (!doc["templates"].is_object())
            errs.add("templates", "expected an object of named templates, found " + jsonTypeName(doc["templates"]));
        else
            templates = &doc["templates"];
    }
    if (templates) {
        for (auto& [name, def] : templates->items()) {
            if (!isPlainResourceName(name) || name.find('/') != std::string::npos) {
                errs.add("templates", "template name \"" + name + "\" is not a plain name");
                continue;
            }
            auto t = std::make_shared<ObjectTemplate>();
            t->name = name;
            // A copy, because the parsed document ends with this function while templates are
            // still copied at run time.
            t->definition = def;
            // copyTemplate uses this label to find the file's other templates, so it has to equal
            // the key under which loadSceneFile stores the set.
            t->file = label;
            out.templates->byName[name] = std::move(t);
        }
    }

    PrefabLibrary prefabs;
    prefabs.templates = out.templates.get();
    if (resources && !resources->root().empty()) prefabs.folder = resources->root() / "prefabs";
    Budget budget;
    Builder scene(errs, "", &prefabs, &budget);
    if (doc.contains("objects")) {
        const Json& objects = doc["objects"];
        if (!objects.is_array()) {
            errs.add("objects", "expected a list of objects, found " + jsonTypeName(objects));
        } else {
            for (std::size_t i = 0; i < objects.size(); ++i)
                if (auto root = scene.build(objects[i], nullptr, "", i, nullptr)) out.roots.push_back(std::move(root));
        }
    }
    Resolver res;
    res.roots = &out.roots;
    res.live = live;
    res.templates = out.templates.get();
    res.local = &out.local;
    res.resources = resources;
    // Runs once all roots are in out.roots, which the resolver searches for absolute references.
    scene.configure(res);

    // Every template is built and checked once, as a copy would be (those
    // that an instance of the file copied unchanged have been).
    for (const auto& [name, t] : out.templates->byName) {
        if (prefabs.copiedAsTheyAre.contains(name)) continue;
        if (budget.exceeded) break;
        Builder tb(errs, "template " + name + ": ", &prefabs, &budget);
        // The local pointer owns the tree while tb.configure works on it through raw pointers; the
        // trial copy goes away at the end of each turn.
        auto root = tb.build(t->definition, nullptr, "", 0, &name);
        // A copy of the scene's resolver, since configure changes its tree root. Absolute
        // references in the template can still reach the roots of this file.
        Resolver tres = res;
        tb.configure(tres);
    }

    if (errs.any()) {
        error = errs.joined();
        // One error refuses the whole file, and the objects already built are released here.
        out.roots.clear();
        return false;
    }
    return true;
}

// buildScene, with running out of memory (a file too large for this machine
// within the limits above) as one more load error.
bool buildSceneGuarded(std::string_view text, const std::string& label, const Engine* live, Resources* resources,
                       BuiltScene& out, std::string& error) {
    try {
        return buildScene(text, label, live, resources, out, error);
    } catch (const std::bad_alloc&) {
        // Releases what was built before the message is put together, which needs some memory
        // itself.
        out = BuiltScene{};
        error = label + ": the scene does not fit in memory";
        return false;
    }
}

std::optional<std::string> readText(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    // Binary mode keeps the bytes as they are on disk, so the positions in parse errors match the
    // file.
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- per-engine state: templates of the loaded files ------------------------------

struct SceneLoaderState {
    std::filesystem::path assetsRoot;
    // Keyed by file label. Loading a file again replaces its set.
    std::map<std::string, std::shared_ptr<TemplateSet>> templatesByFile;
};

GameObject* copyTemplate(Engine& engine, SceneLoaderState& state, const ObjectTemplate& t, GameObject* parent) {
    const TemplateSet* set = nullptr;
    // The set of the file that the template came from lets nested instances and template
    // references resolve as they did at load. For an unknown file it stays null, and only prefab
    // files can be copied.
    if (auto it = state.templatesByFile.find(t.file); it != state.templatesByFile.end()) set = it->second.get();
    Errors errs(t.file.empty() ? std::string("template") : t.file);
    PrefabLibrary prefabs;
    prefabs.templates = set;
    if (!engine.resources().root().empty()) prefabs.folder = engine.resources().root() / "prefabs";
    // No budget is passed, so each copy is counted by itself and not together with earlier ones.
    Builder b(errs, "template " + t.name + ": ", &prefabs);
    std::shared_ptr<GameObject> root;
    try {
        root = b.build(t.definition, nullptr, "", 0, &t.name);
        // `roots` stays null, so absolute references go to the live world. `local` stays null as
        // well: loadSceneFile has registered the file's own textures and materials with the
        // engine, where they are found by name.
        Resolver res;
        res.live = &engine;
        res.treeRoot = root.get();
        res.templates = set;
        res.resources = &engine.resources();
        b.configure(res);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error(errs.file() + ": template " + t.name + ": the copy does not fit in memory");
    }
    // Failure is an exception here, not a null result. The copy enters the world only after its
    // fields are set, so a failed one leaves no half-made object behind.
    if (errs.any() || !root) throw std::runtime_error(errs.any() ? errs.joined() : "template " + t.name + " is empty");
    return engine.adopt(std::move(root), parent);
}

SceneLoaderState& loaderState(Engine& engine) {
    // Setup happens on the first call for an engine; later calls return the same state and install
    // nothing again. The template builder keeps a plain pointer to that state, which relies on the
    // engine holding on to the service.
    if (auto* s = engine.service<SceneLoaderState>()) return *s;
    auto state = std::make_shared<SceneLoaderState>();
    SceneLoaderState* raw = state.get();
    engine.setService(std::move(state));
    engine.setTemplateBuilder([raw](Engine& e, const ObjectTemplate& t, GameObject* parent) {
        return copyTemplate(e, *raw, t, parent);
    });
    installAnimationSystem(engine);
    return *raw;
}

} // namespace

std::filesystem::path sceneFilePath(const std::filesystem::path& assetsRoot, const std::string& sceneName) {
    return assetsRoot / "scenes" / (sceneName + ".json");
}

std::string sceneFileLabel(const std::filesystem::path& file) {
    const auto dir = file.parent_path();
    // Keeps just the last folders, so "/data/assets/scenes/Town.json" becomes
    // "assets/scenes/Town.json" and "scenes/Town.json" stays as it is. A file in any other folder
    // keeps its full path. The label also serves as the key of the file's templates.
    if (dir.filename() == "scenes") {
        const auto above = dir.parent_path().filename();
        return (above.empty() ? std::filesystem::path("scenes") : above / "scenes").append(file.filename().string())
            .generic_string();
    }
    return file.generic_string();
}

bool loadSceneFile(Engine& engine, const std::filesystem::path& file, std::string& error) {
    const std::string label = sceneFileLabel(file);
    auto text = readText(file);
    if (!text) {
        error = label + ": cannot be read";
        return false;
    }
    SceneLoaderState& state = loaderState(engine);
    BuiltScene built;
    // Up to here no object, template, sky or resource of the file has been given to the engine, so
    // a failed load returns without having to undo anything.
    if (!buildSceneGuarded(*text, label, &engine, &engine.resources(), built, error)) return false;
    for (auto& [name, t] : built.local.textures) engine.resources().addTexture(t);
    for (auto& [name, m] : built.local.materials) engine.resources().addMaterial(m);
    if (built.sky) engine.resources().resetSkybox(built.sky.get());
    // Stored before the roots are adopted, so the templates can already be found for any copy made
    // while the objects enter the world.
    state.templatesByFile[label] = built.templates;
    for (auto& root : built.roots) engine.adopt(root);
    return true;
}

bool validateSceneText(std::string_view text, const std::string& fileLabel, std::string& error, Resources* resources) {
    BuiltScene built;
    error.clear();
    // No live world is passed, so absolute references must be met by the file's own roots. `built`
    // is dropped on return.
    return buildSceneGuarded(text, fileLabel, nullptr, resources, built, error);
}

bool validateSceneFile(const std::filesystem::path& file, std::string& error, Resources* resources) {
    const std::string label = sceneFileLabel(file);
    auto text = readText(file);
    if (!text) {
        error = label + ": cannot be read";
        return false;
    }
    std::unique_ptr<Resources> own;
    if (!resources) {
        // Steps up from the scenes folder: for "assets/scenes/Town.json" the root is "assets",
        // where resources and prefabs are looked up. `own` keeps this object alive during the call
        // below.
        own = std::make_unique<Resources>(file.parent_path().parent_path());
        resources = own.get();
    }
    return validateSceneText(*text, label, error, resources);
}

void installSceneLoader(Engine& engine, std::filesystem::path assetsRoot) {
    SceneLoaderState& state = loaderState(engine);
    state.assetsRoot = std::move(assetsRoot);
    // A root that was set earlier is kept; scene files are still read from the folder given here.
    if (engine.resources().root().empty()) engine.resources().setRoot(state.assetsRoot);
    SceneLoaderState* raw = &state;
    engine.setSceneBuilder([raw](Engine& e, const std::string& name, std::string& error) {
        // The name goes into a file path, so it is checked first.
        if (!isPlainResourceName(name)) {
            error = "scene name \"" + name + "\" is not a plain name";
            return false;
        }
        // The root is read from the state at each load, so calling installSceneLoader again with
        // another folder takes effect.
        const auto file = sceneFilePath(raw->assetsRoot, name);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            error = sceneFileLabel(file) + ": scene \"" + name + "\" does not exist";
            return false;
        }
        return loadSceneFile(e, file, error);
    });
}

} // namespace engine
