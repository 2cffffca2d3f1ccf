#pragma once

// Field codecs for resources named in scene files: materials, textures,
// sprites and sound clips are written as the resource's plain name, meshes as
// "group/name" or "group/name:Node".
//   "material": "Road"   "texture": "Checker"   "sprite": "Checker"   "clip": "click"   "mesh": "vehicles/bus"
// null (or an absent field) means none. A name that does not resolve is a load
// error, except for sound clips, whose files are opened lazily.

#include <memory>
#include <string>

#include "platform/engine/reflection.h"
#include "platform/engine/resources.h"
#include "platform/engine/texture.h"

namespace engine {

// Where resource names are looked up while a field is set. A scene loader's
// resolver is one (its file's own resources first, then the engine's); with
// any other resolver the current engine's resources serve.
class ResourceSource {
public:
    virtual ~ResourceSource() = default;
    virtual std::shared_ptr<Material> findMaterial(const std::string& name, std::string& error) const = 0;
    virtual std::shared_ptr<Texture> findTexture(const std::string& name, std::string& error) const = 0;
    virtual std::shared_ptr<AudioClip> findAudioClip(const std::string& name, std::string& error) const = 0;
    virtual std::shared_ptr<const mesh::MeshAsset> findMesh(const std::string& name, std::string& error) const = 0;
};

// The source for `resolver` (never null; without an engine every lookup fails with a message).
const ResourceSource& resourceSourceFor(const RefResolver& resolver);

// A source over one Resources object (or none).
class ResourcesSource : public ResourceSource {
public:
    explicit ResourcesSource(Resources* r) : resources_(r) {}
    std::shared_ptr<Material> findMaterial(const std::string& name, std::string& error) const override;
    std::shared_ptr<Texture> findTexture(const std::string& name, std::string& error) const override;
    std::shared_ptr<AudioClip> findAudioClip(const std::string& name, std::string& error) const override;
    std::shared_ptr<const mesh::MeshAsset> findMesh(const std::string& name, std::string& error) const override;

private:
    Resources* resources_;
};

template <>
struct FieldCodec<std::shared_ptr<Material>> {
    static constexpr const char* name = "material";
    static Json toJson(const std::shared_ptr<Material>& m);
    static std::shared_ptr<Material> fromJson(const Json& j, const RefResolver& res);
};

template <>
struct FieldCodec<std::shared_ptr<Texture>> {
    static constexpr const char* name = "texture";
    static Json toJson(const std::shared_ptr<Texture>& t);
    static std::shared_ptr<Texture> fromJson(const Json& j, const RefResolver& res);
};

// A sprite showing a whole texture, pivot at its centre, by the texture's name.
template <>
struct FieldCodec<Sprite> {
    static constexpr const char* name = "sprite";
    static Json toJson(const Sprite& s);
    static Sprite fromJson(const Json& j, const RefResolver& res);
};
Sprite spriteOf(std::shared_ptr<Texture> texture);

template <>
struct FieldCodec<std::shared_ptr<AudioClip>> {
    static constexpr const char* name = "sound";
    static Json toJson(const std::shared_ptr<AudioClip>& c);
    static std::shared_ptr<AudioClip> fromJson(const Json& j, const RefResolver& res);
};

template <>
struct FieldCodec<std::shared_ptr<const mesh::MeshAsset>> {
    static constexpr const char* name = "mesh";
    static Json toJson(const std::shared_ptr<const mesh::MeshAsset>& m);
    static std::shared_ptr<const mesh::MeshAsset> fromJson(const Json& j, const RefResolver& res);
};

} // namespace engine
