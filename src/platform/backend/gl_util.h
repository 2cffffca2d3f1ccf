#pragma once

// Small OpenGL helpers: programs from source, textures uploaded from the
// engine's RGBA images and kept until the image goes away.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/backend/gl.h"
#include "platform/engine/texture.h"

namespace backend {

// Compiles and links; returns 0 and fills `error` on failure.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

class TextureCache {
public:
    ~TextureCache();
    // The GL texture for `t` (uploaded on first use and again when its
    // revision changes); the plain white texture for null.
    GLuint get(const std::shared_ptr<engine::Texture>& t);
    GLuint white();
    // Drops textures whose images no longer exist.
    void collect();
    void release();

private:
    struct Entry {
        std::weak_ptr<engine::Texture> image;
        GLuint id = 0;
        std::uint64_t revision = 0;
    };
    std::map<const engine::Texture*, Entry> entries_;
    GLuint white_ = 0;
};

// A new empty texture to draw into, `internalFormat` at `w` x `h`, filtered
// and clamped; it is left bound to GL_TEXTURE_2D for further settings.
GLuint newTargetTexture(GLint internalFormat, int w, int h, GLenum format, GLenum type);

// A framebuffer that draws into a colour texture (RGBA8, filtered, clamped)
// with a depth and stencil buffer of the same size.
struct TextureTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    // Makes the target `w` x `h` (the framebuffer bound before stays bound);
    // false, and no target, if the driver refuses.
    bool ensure(int w, int h);
    void release();
};

// Uploads RGBA8 pixels (rows top to bottom) into a new texture.
GLuint uploadTexture(const std::uint8_t* rgba, int width, int height, bool mipmaps);

} // namespace backend
