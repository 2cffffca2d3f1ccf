/*
 * Turns resource names in scene JSON into shared objects and back. A codec's fromJson takes null
 * as none, requires a string, asks resourceSourceFor where to look, and throws FieldError when the
 * lookup gives null; toJson writes just the object's name. Sprites go through the texture codec on
 * the way in. ResourcesSource is the fallback lookup, passing names on to a Resources object when
 * it has one.
 */
#include "platform/engine/resource_codecs.h"

#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/mesh/mesh_asset.h"

namespace engine {

std::shared_ptr<Material> ResourcesSource::findMaterial(const std::string& name, std::string& error) const {
    if (!resources_) {
        error = "no resources to look material \"" + name + "\" up in";
        return nullptr;
    }
    return resources_->material(name, &error);
}

std::shared_ptr<Texture> ResourcesSource::findTexture(const std::string& name, std::string& error) const {
    if (!resources_) {
        error = "no resources to look texture \"" + name + "\" up in";
        return nullptr;
    }
    return resources_->texture(name, &error);
}

std::shared_ptr<AudioClip> ResourcesSource::findAudioClip(const std::string& name, std::string& error) const {
    // Resources::audioClip only logs a name it refuses, so the check is made here first to give
    // the caller an error text.
    if (!isPlainResourceName(name)) {
        error = "sound name \"" + name + "\" is not a plain name";
        return nullptr;
    }
    // Unlike the other lookups this one succeeds without resources: the clip gets its name and an
    // empty path, so fields naming sounds can still be set. Each such call makes a new clip, as
    // there is no cache to share one from.
    if (!resources_) return std::make_shared<AudioClip>(name, std::filesystem::path{});
    return resources_->audioClip(name);
}

std::shared_ptr<const mesh::MeshAsset> ResourcesSource::findMesh(const std::string& name, std::string& error) const {
    if (!resources_) {
        error = "no resources to look mesh \"" + name + "\" up in";
        return nullptr;
    }
    return resources_->mesh(name, &error);
}

const ResourceSource& resourceSourceFor(const RefResolver& resolver) {
    if (auto* s = dynamic_cast<const ResourceSource*>(&resolver)) return *s;
    // One object per thread, refilled at every fallback from the engine current at that moment. A
    // reference kept across calls would follow the next refill on its thread, so the codecs below
    // use theirs at once.
    static thread_local ResourcesSource fallback(nullptr);
    fallback = ResourcesSource(Engine::current() ? &Engine::current()->resources() : nullptr);
    return fallback;
}

namespace {
std::string nameOf(const Json& j, const char* what) {
    if (!j.is_string()) throw FieldError(std::string("expected a ") + what + " name, found " + jsonTypeName(j));
    return j.get<std::string>();
}
} // namespace

Json FieldCodec<std::shared_ptr<Material>>::toJson(const std::shared_ptr<Material>& m) {
    return m ? Json(m->name) : Json(nullptr);
}
std::shared_ptr<Material> FieldCodec<std::shared_ptr<Material>>::fromJson(const Json& j, const RefResolver& res) {
    if (j.is_null()) return nullptr;
    const std::string n = nameOf(j, "material");
    std::string why;
    auto m = resourceSourceFor(res).findMaterial(n, why);
    // A source may return null without giving a reason; the message then still carries the name.
    if (!m) throw FieldError(why.empty() ? "material \"" + n + "\" does not exist" : why);
    return m;
}

Json FieldCodec<std::shared_ptr<Texture>>::toJson(const std::shared_ptr<Texture>& t) {
    return t ? Json(t->name) : Json(nullptr);
}
std::shared_ptr<Texture> FieldCodec<std::shared_ptr<Texture>>::fromJson(const Json& j, const RefResolver& res) {
    if (j.is_null()) return nullptr;
    const std::string n = nameOf(j, "texture");
    std::string why;
    auto t = resourceSourceFor(res).findTexture(n, why);
    if (!t) throw FieldError(why.empty() ? "texture \"" + n + "\" does not exist" : why);
    return t;
}

Sprite spriteOf(std::shared_ptr<Texture> texture) {
    Sprite s;
    if (!texture) return s;
    // The rectangle is in pixels and covers the whole texture: 64 by 32 gives {0, 0, 64, 32}. Size
    // and name are read before the move, which leaves the parameter null.
    s.rect = {0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
    s.name = texture->name;
    s.texture = std::move(texture);
    return s;
}

Json FieldCodec<Sprite>::toJson(const Sprite& s) {
    if (!s.texture) return nullptr;
    // spriteOf gives a sprite its texture's name, so the name written for such a sprite is one
    // that fromJson can look up as a texture.
    return s.name.empty() ? Json(s.texture->name) : Json(s.name);
}
Sprite FieldCodec<Sprite>::fromJson(const Json& j, const RefResolver& res) {
    return spriteOf(FieldCodec<std::shared_ptr<Texture>>::fromJson(j, res));
}

Json FieldCodec<std::shared_ptr<AudioClip>>::toJson(const std::shared_ptr<AudioClip>& c) {
    return c ? Json(c->name) : Json(nullptr);
}
std::shared_ptr<AudioClip> FieldCodec<std::shared_ptr<AudioClip>>::fromJson(const Json& j, const RefResolver& res) {
    if (j.is_null()) return nullptr;
    const std::string n = nameOf(j, "sound");
    std::string why;
    auto c = resourceSourceFor(res).findAudioClip(n, why);
    if (!c) throw FieldError(why.empty() ? "sound \"" + n + "\" does not exist" : why);
    return c;
}

Json FieldCodec<std::shared_ptr<const mesh::MeshAsset>>::toJson(const std::shared_ptr<const mesh::MeshAsset>& m) {
    return m ? Json(m->name) : Json(nullptr);
}
std::shared_ptr<const mesh::MeshAsset> FieldCodec<std::shared_ptr<const mesh::MeshAsset>>::fromJson(const Json& j,
                                                                                                  const RefResolver& res) {
    if (j.is_null()) return nullptr;
    const std::string n = nameOf(j, "mesh");
    std::string why;
    auto m = resourceSourceFor(res).findMesh(n, why);
    if (!m) throw FieldError(why.empty() ? "mesh \"" + n + "\" does not exist" : why);
    return m;
}

} // namespace engine
