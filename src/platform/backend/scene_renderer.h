#pragma once

// Draws a RenderList with OpenGL: the sky gradient, lit and fogged instanced
// meshes, and blob shadows.

#include <string>

#include "platform/backend/gl.h"
#include "platform/backend/gl_util.h"
#include "platform/backend/scene_collect.h"

namespace backend {

class SceneRenderer {
public:
    bool init(std::string& error);
    void release();

    // Draws into the bound framebuffer's viewport. A `clipRadius` > 0 keeps
    // only the disc of that radius (pixels) around `clipCentre` (the radar).
    void draw(const RenderList& list, TextureCache& textures, bool drawSky, float clipCentreX = 0,
              float clipCentreY = 0, float clipRadius = 0);

private:
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    void bindInstances(const Mesh& m, std::size_t firstInstance);
    void drawInstances(const Mesh& mesh, std::size_t first, std::size_t count);

    Mesh meshes_[7];
    Mesh disc_;
    GLuint instanceBuffer_ = 0;
    GLuint program_ = 0, skyProgram_ = 0, skyVao_ = 0;
    struct {
        GLint viewProj, cameraPos, ambientSky, ambientGround, dirCount, dirDir, dirColor, lightCount, lightPos,
            lightColor, lightDir, fogColor, fogDensity, clip, mode, tex;
    } u_{};
    struct {
        GLint invViewProj, cameraPos, zenith, horizon, ground, clip;
    } sky_{};
};

} // namespace backend
