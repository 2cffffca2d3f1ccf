/*
 * Reads an Animator's states from JSON, writes them back, and evaluates the state that plays.
 * Input is checked in full before it replaces the old states, and track targets are looked up at
 * the same time. play() picks a state by index, resets the clocks and starts the skinned clip;
 * after that the system's step() calls advance(), which poses skinned meshes first and applies
 * tracks second. The two keep separate clocks, clipTime_ and time_, so a clip may go on after its
 * state has ended. SkinPlayback carries the pose on show from one play() to the next for the
 * cross-fade.
 */
#include "platform/engine/animation.h"

#include <cmath>
#include <set>

#include "platform/engine/engine.h"
#include "platform/engine/render.h"
#include "platform/engine/ui.h"
#include "platform/mesh/mesh_asset.h"

namespace engine {

namespace {

struct NoRefs : RefResolver {
    GameObject* resolveObject(std::string_view) const override { return nullptr; }
    TemplateRef resolveTemplate(std::string_view) const override { return nullptr; }
};

void onlyKeys(const Json& j, std::initializer_list<const char*> allowed, const char* what) {
    for (auto& [key, value] : j.items()) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || key == a;
        if (!ok) {
            std::string list;
            for (const char* a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
            throw FieldError("unknown " + std::string(what) + " key \"" + key + "\" (" + list + ")");
        }
    }
}

bool hasColorTarget(const GameObject& o) {
    return o.getComponent<Image>() || o.getComponent<Text>() || o.getComponent<MeshRenderer>();
}

// "././Door" becomes "Door", and "./." becomes "", the animator's own object.
std::string normalisedPath(std::string p) {
    while (p.starts_with("./")) p.erase(0, 2);
    if (p == ".") p.clear();
    return p;
}

AnimationTrack parseTrack(const Json& j, const Animator& owner) {
    if (!j.is_object()) throw FieldError("expected a track object, found " + jsonTypeName(j));
    onlyKeys(j, {"path", "property", "keys"}, "track");
    AnimationTrack t;
    if (j.contains("path")) {
        if (!j["path"].is_string()) throw FieldError("path: expected a child path, found " + jsonTypeName(j["path"]));
        t.path = normalisedPath(j["path"].get<std::string>());
        if (t.path.starts_with("/") || t.path.find("..") != std::string::npos)
            throw FieldError("path \"" + t.path + "\": tracks name a child of the animator's object (\"Door/Panel\")");
    }
    if (!j.contains("property")) throw FieldError("a track needs a \"property\" (position, rotation, scale, color)");
    try {
        t.property = FieldCodec<TrackProperty>::fromJson(j["property"], NoRefs{});
    } catch (const FieldError& e) {
        throw FieldError(std::string("property: ") + e.what());
    }
    if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty())
        throw FieldError("a track needs a non-empty \"keys\" list of [time, value] pairs");
    const Json& keys = j["keys"];
    for (std::size_t i = 0; i < keys.size(); ++i) {
        try {
            const Json& k = keys[i];
            if (!k.is_array() || k.size() != 2) throw FieldError("expected a [time, value] pair, found " + jsonTypeName(k));
            AnimationKey key;
            key.time = FieldCodec<float>::fromJson(k[0], NoRefs{});
            if (key.time < 0) throw FieldError("a key's time is not negative");
            // sample() relies on this order. Equal times are allowed and make a jump: with keys at
            // 0, 1 and 1 the value heads for the second key until just before 1, and is the third
            // from 1 on.
            if (!t.keys.empty() && key.time < t.keys.back().time) throw FieldError("key times must not decrease");
            if (t.property == TrackProperty::Color) key.color = FieldCodec<Color>::fromJson(k[1], NoRefs{});
            else key.vec = FieldCodec<Vec3>::fromJson(k[1], NoRefs{});
            t.keys.push_back(key);
        } catch (const FieldError& e) {
            // Each level puts its place in front as the error travels up, so the user reads, say,
            // "[1]: open: tracks[0]: keys[2]: key times must not decrease".
            throw FieldError("keys[" + std::to_string(i) + "]: " + e.what());
        }
    }
    // An animator that is not on an object yet has no children to search: the track keeps an empty
    // target, and apply() skips it.
    if (owner.hasObject()) {
        GameObject* target = t.path.empty() ? &owner.gameObject() : owner.gameObject().findChild(t.path);
        if (!target) throw FieldError("path \"" + t.path + "\": " + owner.gameObject().path() + " has no such child");
        if (t.property == TrackProperty::Color && !hasColorTarget(*target))
            throw FieldError("a color track needs an Image, Text or MeshRenderer on " + target->path());
        t.target = Ref<GameObject>(target);
    }
    return t;
}

AnimationState parseState(const Json& j, const Animator& owner) {
    if (!j.is_object()) throw FieldError("expected a state object, found " + jsonTypeName(j));
    onlyKeys(j, {"name", "duration", "loop", "tracks", "clip", "speed"}, "state");
    AnimationState s;
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get_ref<const std::string&>().empty())
        throw FieldError("a state needs a \"name\"");
    s.name = j["name"].get<std::string>();
    try {
        if (j.contains("duration")) s.duration = FieldCodec<float>::fromJson(j["duration"], NoRefs{});
        if (s.duration < 0) throw FieldError("must not be negative");
        // Kept because the default of 1 looks the same as a written 1. startClip() may replace the
        // duration with the clip's length when it was not given.
        s.durationSet = j.contains("duration");
    } catch (const FieldError& e) {
        throw FieldError(s.name + ": duration: " + e.what());
    }
    if (j.contains("clip")) {
        if (!j["clip"].is_string() || j["clip"].get_ref<const std::string&>().empty())
            throw FieldError(s.name + ": clip: expected a clip name, found " + jsonTypeName(j["clip"]));
        s.clip = j["clip"].get<std::string>();
    }
    try {
        if (j.contains("speed")) s.speed = FieldCodec<float>::fromJson(j["speed"], NoRefs{});
        // Written as a negated >= so that NaN, which fails the comparison, is refused too. A speed
        // of 0 passes and holds the clip at its start.
        if (!(s.speed >= 0) || !std::isfinite(s.speed)) throw FieldError("must be a rate of at least 0");
    } catch (const FieldError& e) {
        throw FieldError(s.name + ": speed: " + e.what());
    }
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) throw FieldError(s.name + ": loop: expected a bool, found " + jsonTypeName(j["loop"]));
        s.loop = j["loop"].get<bool>();
        if (s.loop && s.duration <= 0) throw FieldError(s.name + ": a looping state needs a duration above 0");
    }
    if (j.contains("tracks")) {
        const Json& tracks = j["tracks"];
        if (!tracks.is_array()) throw FieldError(s.name + ": tracks: expected a list, found " + jsonTypeName(tracks));
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            try {
                s.tracks.push_back(parseTrack(tracks[i], owner));
            } catch (const FieldError& e) {
                throw FieldError(s.name + ": tracks[" + std::to_string(i) + "]: " + e.what());
            }
        }
    }
    return s;
}

Json keyToJson(const AnimationTrack& t, const AnimationKey& k) {
    Json v = t.property == TrackProperty::Color ? FieldCodec<Color>::toJson(k.color) : FieldCodec<Vec3>::toJson(k.vec);
    return Json::array({k.time, v});
}

Json statesToJson(const std::vector<AnimationState>& states) {
    Json out = Json::array();
    for (const auto& s : states) {
        Json js = {{"name", s.name}, {"loop", s.loop}, {"tracks", Json::array()}};
        // Left out for a trackless state that was given no duration, so that reading the output
        // back still leaves its length to the clip. With tracks it may be written even if it was
        // not given, since startClip() does not use the clip's length for those.
        if (s.durationSet || !s.tracks.empty()) js["duration"] = s.duration;
        if (!s.clip.empty()) js["clip"] = s.clip;
        if (s.speed != 1) js["speed"] = s.speed;
        for (const auto& t : s.tracks) {
            Json keys = Json::array();
            for (const auto& k : t.keys) keys.push_back(keyToJson(t, k));
            js["tracks"].push_back({{"path", t.path}, {"property", FieldCodec<TrackProperty>::toJson(t.property)}, {"keys", keys}});
        }
        out.push_back(std::move(js));
    }
    return out;
}

// Value at time t of a non-empty key list. Outside the keys the nearest one holds; between two it
// is blended linearly: keys of 0 at time 1 and 10 at time 3 give f = 0.25 at t = 1.5, so 2.5.
template <class V, class Get>
V sample(const std::vector<AnimationKey>& keys, float t, Get get) {
    if (t <= keys.front().time) return get(keys.front());
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t < keys[i].time) {
            const AnimationKey& a = keys[i - 1];
            const AnimationKey& b = keys[i];
            const float span = b.time - a.time;
            const float f = span > 0 ? (t - a.time) / span : 1.0f;
            return lerp(get(a), get(b), f);
        }
    }
    return get(keys.back());
}

struct AnimationSystem {
    std::vector<Ref<Animator>> animators;

    void step(double dt) {
        // Walks a copy, so an animator that registers itself during the loop does not invalidate
        // the iteration; its first step comes in the next frame.
        const auto list = animators;
        bool gone = false;
        for (const auto& r : list) {
            Animator* a = r.get();
            if (!a || a->destroyPending()) {
                gone = true;
                continue;
            }
            if (a->isActiveAndEnabled()) a->advance(dt);
        }
        // Dead entries go after the loop, and the list is scanned again only if one was seen.
        // Disabled animators stay listed, so enabling them needs no new entry.
        if (gone) std::erase_if(animators, [](const Ref<Animator>& r) { return !r || r->destroyPending(); });
    }
};

} // namespace

CONVOY_REFLECT(Animator) {
    r.custom(
         "states", "animation states", [](const Animator& a) { return statesToJson(a.states); },
         [](Animator& a, const Json& j, const RefResolver&) {
             if (!j.is_array()) throw FieldError("expected a list of states, found " + jsonTypeName(j));
             // Parsed into a local list first: an error in a late state throws before a.states is
             // touched, so the old states stay as they were.
             std::vector<AnimationState> parsed;
             std::set<std::string> names;
             for (std::size_t i = 0; i < j.size(); ++i) {
                 try {
                     parsed.push_back(parseState(j[i], a));
                 } catch (const FieldError& e) {
                     throw FieldError("[" + std::to_string(i) + "]: " + e.what());
                 }
                 if (!names.insert(parsed.back().name).second)
                     throw FieldError("[" + std::to_string(i) + "]: two states are named \"" + parsed.back().name + "\"");
             }
             if (!a.defaultState.empty() && !names.count(a.defaultState))
                 throw FieldError("no state is named \"" + a.defaultState + "\", the defaultState");
             a.states = std::move(parsed);
         })
        .custom(
            "defaultState", "string", [](const Animator& a) { return Json(a.defaultState); },
            [](Animator& a, const Json& j, const RefResolver& r) {
                std::string name = FieldCodec<std::string>::fromJson(j, r);
                // The states may be set before or after this field; whichever comes second checks.
                if (!name.empty() && !a.states.empty() && !a.state(name))
                    throw FieldError("no state is named \"" + name + "\"");
                a.defaultState = std::move(name);
            })
        .computed("state", [](const Animator& a) { return Json(a.lastPlayedState()); })
        .computed("clip", [](const Animator& a) { return Json(a.clip()); })
        .computed("clipTime", [](const Animator& a) { return Json(a.clipTime()); })
        .computed("playing", [](const Animator& a) { return Json(a.isPlaying()); })
        .method("play", &Animator::playState);
}

const AnimationState* Animator::state(std::string_view name) const {
    for (const auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

bool Animator::play(const std::string& name) {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name != name) continue;
        current_ = static_cast<int>(i);
        last_ = name;
        time_ = 0;
        playing_ = true;
        // Has to come before startClip(), which may put the clip's length in its place.
        duration_ = states[i].duration;
        startClip(states[i]);
        // A step of 0 seconds shows the first pose within this call. A state of duration 0 also
        // ends here: time_ reaches duration_ at once, the tracks are applied one time and playing_
        // turns false. A disabled animator keeps the chosen state and starts to move once enabled.
        if (isActiveAndEnabled()) advance(0);
        return true;
    }
    engine().log().warning("Animator " + (hasObject() ? gameObject().path() : std::string("?")) + ": no state \"" + name +
                  "\" to play");
    return false;
}

void Animator::advance(double dt) {
    // The list may have been replaced by a shorter one while a state played, which leaves the
    // index past the end; the animator then has no current state.
    if (current_ < 0 || current_ >= static_cast<int>(states.size())) {
        current_ = -1;
        return;
    }
    // Comes before the playing_ test, so a fade or clip still under way is finished after the
    // state's time is up. It also comes before apply(), so a track on an object that follows a
    // joint wins while the state plays.
    advanceClip(static_cast<float>(dt));
    if (!playing_) return;
    const AnimationState& s = states[static_cast<std::size_t>(current_)];
    time_ += static_cast<float>(dt);
    if (time_ >= duration_) {
        if (s.loop && duration_ > 0) {
            // Keeps the overshoot, so a loop loses no time: with duration 1, reaching 1.25 goes on
            // from 0.25.
            time_ = std::fmod(time_, duration_);
        } else {
            // Clamped before apply(), so the final pose is the one at the end, however far dt went
            // past it.
            time_ = duration_;
            playing_ = false;
        }
    }
    apply();
}

void Animator::apply() {
    const AnimationState& s = states[static_cast<std::size_t>(current_)];
    for (const auto& t : s.tracks) {
        GameObject* o = t.target.get();
        if (!o || t.keys.empty()) continue;
        Transform& tr = o->transform();
        switch (t.property) {
        case TrackProperty::Position:
            tr.setLocalPosition(sample<Vec3>(t.keys, time_, [](const AnimationKey& k) { return k.vec; }));
            break;
        case TrackProperty::Rotation:
            tr.setLocalEulerAngles(sample<Vec3>(t.keys, time_, [](const AnimationKey& k) { return k.vec; }));
            break;
        case TrackProperty::Scale:
            tr.setLocalScale(sample<Vec3>(t.keys, time_, [](const AnimationKey& k) { return k.vec; }));
            break;
        case TrackProperty::Color: {
            const Color c = sample<Color>(t.keys, time_, [](const AnimationKey& k) { return k.color; });
            // An object with several of these gets the colour on the first one found.
            // hasColorTarget() accepts the same three types, and the two have to agree.
            if (auto* img = o->getComponent<Image>()) img->color = c;
            else if (auto* txt = o->getComponent<Text>()) txt->color = c;
            else if (auto* mr = o->getComponent<MeshRenderer>()) mr->color = c;
            break;
        }
        }
    }
}

// ---- skinned meshes ----

// One skinned renderer the animator poses, and the objects at its joints' paths.
struct SkinTarget {
    Ref<MeshRenderer> renderer;
    std::shared_ptr<const mesh::MeshAsset> asset; // what the pose was made for
    std::shared_ptr<mesh::SkinPose> pose;
    mesh::Pose shown;    // the local pose on show
    mesh::Pose from;     // what the cross-fade starts from
    const mesh::Clip* clip = nullptr;
    std::vector<std::pair<std::size_t, Ref<GameObject>>> followers; // joint -> object at its path
};

struct SkinPlayback {
    std::vector<SkinTarget> targets;
    float fade = 1;     // 0..1 through the cross-fade
    bool shownAny = false;
};

namespace {

// Rebuilds the target list from the skinned renderers under `root`. A renderer that still has the
// same mesh keeps its entry, and with it the pose the next fade starts from; a new renderer or a
// swapped mesh begins at the rest pose. Entries without a match are dropped with the old list.
void findSkinTargets(GameObject& root, SkinPlayback& out) {
    std::vector<SkinTarget> found;
    for (MeshRenderer* r : root.getComponentsInChildren<MeshRenderer>(true)) {
        if (!r->mesh || !r->mesh->skinned()) continue;
        SkinTarget* old = nullptr;
        for (SkinTarget& t : out.targets)
            if (t.renderer.get() == r && t.asset == r->mesh) old = &t;
        if (old) {
            found.push_back(std::move(*old));
            continue;
        }
        SkinTarget t;
        t.renderer = Ref<MeshRenderer>(r);
        t.asset = r->mesh;
        t.pose = std::make_shared<mesh::SkinPose>();
        t.shown = mesh::restPose(*t.asset->skeleton);
        t.from = t.shown;
        const auto& joints = t.asset->skeleton->joints;
        for (std::size_t j = 0; j < joints.size(); ++j)
            if (GameObject* f = r->gameObject().findChild(joints[j].path)) t.followers.emplace_back(j, Ref<GameObject>(f));
        found.push_back(std::move(t));
    }
    out.targets = std::move(found);
}

// Entries 0, 5, 10 and 15 are the diagonal, whether the matrix is stored by rows or by columns.
// The tolerance lets a base with small rounding errors count as identity.
bool isIdentity(const mesh::Mat4& m) {
    for (int i = 0; i < 16; ++i)
        if (std::fabs(m.m[i] - ((i % 5 == 0) ? 1.0f : 0.0f)) > 1e-6f) return false;
    return true;
}

// Translation, rotation and scale of a matrix without shear.
void decompose(const mesh::Mat4& m, Vec3& t, Quat& q, Vec3& s) {
    t = {m.at(0, 3), m.at(1, 3), m.at(2, 3)};
    const Vec3 x{m.at(0, 0), m.at(1, 0), m.at(2, 0)}, y{m.at(0, 1), m.at(1, 1), m.at(2, 1)},
        z{m.at(0, 2), m.at(1, 2), m.at(2, 2)};
    // The columns are the transformed axes, so their lengths are the scale: a z column of (0, 0,
    // 2) gives a z scale of 2. They are normalised below so that the scale does not enter the
    // rotation.
    s = {x.length(), y.length(), z.length()};
    q = Quat::lookRotation(z.normalized(), y.normalized());
}

} // namespace

void Animator::startClip(const AnimationState& s) {
    if (!hasObject()) return;
    if (!skins_) skins_ = std::make_shared<SkinPlayback>();
    findSkinTargets(gameObject(), *skins_);
    clipName_.clear();
    clipTime_ = 0;
    if (skins_->targets.empty()) return;
    for (SkinTarget& t : skins_->targets) {
        // Taken from the pose on show, even halfway through an earlier fade, so an interrupted
        // fade does not jump.
        t.from = t.shown;
        // Each mesh looks the name up in its own asset. With several meshes, clipName_ and the
        // duration_ set below come from the last one that has the clip.
        t.clip = t.asset->clip(s.clipName());
        if (t.clip) clipName_ = t.clip->name;
        else
            engine().log().warning("Animator " + gameObject().path() + ": " + t.asset->name + " has no clip \"" +
                                   s.clipName() + "\" for the state \"" + s.name + "\"");
    }
    // The first clip shown starts at once; later ones fade in from the pose on show.
    skins_->fade = skins_->shownAny ? 0.0f : 1.0f;
    skins_->shownAny = true;
    // A 2 second clip at speed 0.5 lasts 4 seconds of state time. Speed 0 is excluded because of
    // the division; such a state keeps its own duration.
    if (!s.durationSet && s.tracks.empty() && s.speed > 0)
        for (const SkinTarget& t : skins_->targets)
            if (t.clip) duration_ = t.clip->duration / s.speed;
}

void Animator::advanceClip(float dt) {
    if (!skins_ || skins_->targets.empty() || current_ < 0) return;
    const AnimationState& s = states[static_cast<std::size_t>(current_)];
    const bool fading = skins_->fade < 1;
    // A step of 0 counts as moving so that the call from play() sets the pose at once. A fade
    // counts too, since it has to finish even when the clip has already ended.
    bool moving = fading || dt == 0;
    for (const SkinTarget& t : skins_->targets)
        if (t.clip && (s.loop || clipTime_ < t.clip->duration)) moving = true;
    if (!moving) return; // a finished one-off holds its last pose
    clipTime_ += dt * s.speed;
    // Runs on dt alone, not on the state's speed: with a fade of 0.2 seconds, a frame of 0.05 adds
    // a quarter.
    if (fading) skins_->fade = std::min(1.0f, skins_->fade + dt / kClipFade);
    for (SkinTarget& t : skins_->targets) {
        MeshRenderer* r = t.renderer.get();
        // A renderer given another mesh since the last play() is passed over, because this pose
        // belongs to the old skeleton. The next startClip() makes a new entry for it.
        if (!r || r->mesh != t.asset) continue;
        mesh::Pose target = mesh::restPose(*t.asset->skeleton);
        if (t.clip) {
            float at = clipTime_;
            // Wrapped in a local; clipTime_ itself keeps growing while the clip loops.
            if (s.loop && t.clip->duration > 0) at = std::fmod(at, t.clip->duration);
            mesh::sampleClip(*t.clip, at, target);
        } else {
            target = t.shown; // no such clip: hold what is on show
        }
        t.shown = skins_->fade < 1 ? mesh::blend(t.from, target, skins_->fade) : std::move(target);
        t.pose->skinning = mesh::skinningMatrices(*t.asset->skeleton, t.shown);
        // The pose object stays the same from frame to frame, so this number is what shows that
        // its matrices are new.
        ++t.pose->revision;
        r->pose = t.pose;
        const mesh::Skeleton& sk = *t.asset->skeleton;
        const bool plainBase = isIdentity(sk.base);
        for (const auto& [j, ref] : t.followers) {
            GameObject* o = ref.get();
            if (!o) continue;
            const mesh::JointTransform& jt = t.shown.joints[j];
            Transform& tr = o->transform();
            // A joint's transform is relative to its parent joint. A root joint has the skeleton's
            // base in front of it instead, and no follower stands for the base, so it is
            // multiplied into the root follower's own transform unless it changes nothing.
            if (sk.joints[j].parent >= 0 || plainBase) {
                tr.setLocalPosition(jt.translation);
                tr.setLocalRotation(jt.rotation);
                tr.setLocalScale(jt.scale);
            } else {
                Vec3 pos, scale;
                Quat rot;
                decompose(sk.base * mesh::Mat4::trs(jt.translation, jt.rotation, jt.scale), pos, rot, scale);
                tr.setLocalPosition(pos);
                tr.setLocalRotation(rot);
                tr.setLocalScale(scale);
            }
        }
    }
}

// Registers once: enabling again adds no second entry, which would advance the animator twice per
// frame. Without an engine it stays unregistered and tries again at the next enable.
void Animator::OnEnable() {
    if (registered_) return;
    Engine* e = findEngine();
    if (!e) return;
    installAnimationSystem(*e);
    e->service<AnimationSystem>()->animators.push_back(Ref<Animator>(this));
    registered_ = true;
}

void Animator::Start() {
    // last_ is set by play(), so a state that was started before Start is not replaced by the
    // default.
    if (!defaultState.empty() && last_.empty()) play(defaultState);
}

void installAnimationSystem(Engine& engine) {
    if (engine.service<AnimationSystem>()) return;
    auto sys = std::make_shared<AnimationSystem>();
    // Taken before the move empties `sys`. The engine then holds the system as a service, and the
    // hook reaches it through this pointer.
    AnimationSystem* raw = sys.get();
    engine.setService(std::move(sys));
    Engine* e = &engine;
    engine.addPhaseHook(FramePhase::Animation, [raw, e] { raw->step(e->time().deltaTime); }, "animation");
}

} // namespace engine
