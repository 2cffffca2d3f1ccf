#pragma once

// Draws a RenderList with OpenGL: the sun's shadow map, the sky gradient,
// lit and fogged instanced meshes, and blob shadows.

#include <cstdint>
#include <map>
#include <string>

#include "platform/backend/gl.h"
#include "platform/backend/gl_util.h"
#include "platform/backend/mesh_buffers.h"
#include "platform/backend/scene_collect.h"

namespace backend {

class SceneRenderer {
public:
    bool init(std::string& error);
    void release();
    // Whether the sun's shadow map can be drawn (ViewSetup::shadowMap).
    bool shadowsAvailable() const { return shadowFbo_ != 0; }
    // On a software rasterizer the shadow lookup takes one filtered sample
    // instead of four (a softer edge costs it too much), meshes read their
    // baked occlusion per vertex and draw without normal maps.
    void setSoftwareRasterizer(bool software);

    // The lighter picture: sky and sun lit per vertex, no highlights, one
    // mipmap level per lookup.
    void setFast(bool fast) { fast_ = fast; }

    // Draws into the bound framebuffer's viewport.
    void draw(const RenderList& list, TextureCache& textures, bool drawSky);
    // Drops the GPU copies of meshes that no longer exist.
    void collect() { meshBuffers_.collect(); }

private:
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct MeshProgram {
        GLuint id = 0;
        GLint viewProj = -1, cameraPos = -1, ambientSky = -1, ambientGround = -1, dirCount = -1, dirToLight = -1,
              dirColor = -1, lightPos = -1, lightColor = -1, lightDir = -1, fogColor = -1,
              fogDensity = -1, wet = -1, exposure = -1, tex = -1, shadowMatrix = -1, shadowOffset = -1, shadowMap = -1, lightColumns = -1,
              lightRows = -1, tileScale = -1, joints = -1, material = -1, emissive = -1, normalMap = -1, occlusion = -1,
              emissiveMap = -1;
        std::uint64_t frame = 0; // the draw() call whose uniforms it holds
    };
    // The lights as the programs take them.
    struct FrameUniforms {
        GLint dirCount = 0;
        float dirToLight[6] = {}, dirColor[6] = {};
        float lp[32] = {}, lc[32] = {}, ld[32] = {};
        float tileScale[2] = {}; // the light tiles per pixel of the viewport
        void fill(const RenderList& list);
    };
    // Mesh program variants: plain, textured, shadow disc, in the sun's
    // shadow map (plain, textured).
    static constexpr int kProgramCount = 5;
    static constexpr int kBlobProgram = 2;
    static constexpr int kShadowProgram = 3;
    static constexpr int kShapeCount = 7;

    // Meshes from files: programs by the features their material and pose
    // use, built on first use.
    static constexpr std::uint32_t kFeatFast = 1, kFeatShadow = 2, kFeatLit = 4, kFeatTextured = 8, kFeatNormalMap = 16,
                                   kFeatOcclusion = 32, kFeatEmissive = 64, kFeatSkinned = 128, kFeatMask = 256,
                                   kFeatVertexAO = 512, kFeatGlowAlpha = 1024;
    static constexpr GLint kNormalUnit = 2, kOcclusionUnit = 3, kEmissiveUnit = 4; // 0: base colour, 1: shadow map
    // What a run's features become in this picture (lighter, software).
    std::uint32_t effective(std::uint32_t features) const;
    MeshProgram* meshProgram(std::uint32_t features);
    void drawMeshRun(const DrawRun& r, const RenderList& list, TextureCache& textures, bool shadowed, bool& culling);

    bool buildMeshProgram(MeshProgram& p, const char* defines, std::string& error);
    bool buildShadowPrograms(bool tent, std::string& error);
    void use(int variant, bool lit, const RenderList& list);
    void use(MeshProgram& p, const RenderList& list);
    const Mesh& mesh(engine::MeshShape shape, MeshDetail detail) const;
    void bindInstances(const Mesh& m, std::size_t firstInstance);
    void bindInstances(GLuint vao, std::size_t firstInstance);
    // Sets a skinned run's joints; false when its pose is not there.
    static bool setJoints(GLint location, const DrawRun& r, const RenderList& list);
    void drawInstances(const Mesh& mesh, std::size_t first, std::size_t count);
    void drawRain(const RenderList& list);
    // Draws the list's casters into the shadow map and restores the target
    // and viewport; false when the list has no map or it cannot be made.
    bool drawShadowMap(const RenderList& list, std::size_t firstCaster, TextureCache& textures);
    bool ensureShadowTarget(int size);
    void releaseShadowTarget();

    Mesh meshes_[kShapeCount][2]; // fine, coarse (round shapes only)
    Mesh disc_;
    GLuint instanceBuffer_ = 0;
    GLuint repeatSampler_ = 0, fastSampler_ = 0;
    MeshProgram programs_[2][kProgramCount][2]; // full, fast; by variant; without, with local lights
    bool fast_ = false;
    GLuint skyProgram_ = 0, skyVao_ = 0;
    std::uint64_t frame_ = 0;
    FrameUniforms frameUniforms_;
    struct {
        GLint invViewProj, cameraPos, zenith, horizon, ground, clouds, cloudLight, cloudMove;
    } sky_{};
    GLuint depthProgram_ = 0, depthSkinnedProgram_ = 0, depthMaskProgram_ = 0;
    GLint depthViewProj_ = -1, depthSkinnedViewProj_ = -1, depthJoints_ = -1, depthMaskViewProj_ = -1, depthMaskCutoff_ = -1;
    std::map<std::uint32_t, MeshProgram> meshPrograms_; // by features; id 0: failed to build
    bool meshProgramError_ = false;
    MeshBuffers meshBuffers_;
    std::vector<const mesh::MeshAsset*> uploadedScratch_; // meshes uploaded this frame
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    bool shadowFailed_ = false;
    bool tentFilter_ = false;
    bool software_ = false;
    GLuint rainProgram_ = 0;
    struct {
        GLint time, pixel, color;
    } rain_{};
};

} // namespace backend
