/*
 * Builds shader programs, creates textures and framebuffers, and caches one GL texture per engine
 * image. Shader text gets the build's own version line before it is compiled, and a failure at any
 * stage cleans up and reports through the error string. The cache finds images by address but
 * holds them weakly, so each hit is checked against the live image and its revision. The calls
 * that create or delete GL objects need the context to be current, and collect must be called for
 * textures of vanished images to be freed.
 */
#include "platform/backend/gl_util.h"

#include "platform/backend/mipmaps.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace backend {

namespace {

// The shaders are written once, in GLSL 3.30 core. Their first line names
// that version; the build chooses what stands in its place: the same line
// for desktop OpenGL, GLSL ES 3.00 with default precisions for OpenGL ES 3.0
// (WebGL2 in the browser).
#ifdef __EMSCRIPTEN__
constexpr const char* kShaderPreamble = "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                        "precision highp sampler2D;\n";
#else
constexpr const char* kShaderPreamble = "#version 330 core\n";
#endif

// Drops the first line only if it is a version line; other text is kept whole behind the preamble.
// The desktop preamble is one line, so line numbers in compile logs match the source, while the ES
// one is four lines and shifts them by three.
std::string withPreamble(const char* source) {
    std::string_view text(source);
    if (text.starts_with("#version")) {
        const std::size_t end = text.find('\n');
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return kShaderPreamble + std::string(text);
}

GLuint compile(GLenum kind, const char* source, std::string& error) {
    GLuint s = gl::CreateShader(kind);
    // This string must outlive the ShaderSource call, since the array only points into it. GL
    // copies the text, so it may go afterwards.
    const std::string text = withPreamble(source);
    const char* sources[] = {text.c_str()};
    gl::ShaderSource(s, 1, sources, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        gl::GetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed char, so that log.data() is a valid empty string even when the
        // driver reports no log.
        std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
        gl::GetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        gl::DeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

// On failure nothing stays allocated: a vertex shader that compiled is deleted if the fragment
// shader does not. The error text names the stage that failed.
GLuint buildProgram(const char* vs, const char* fs, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        gl::DeleteShader(v);
        return 0;
    }
    GLuint p = gl::CreateProgram();
    gl::AttachShader(p, v);
    gl::AttachShader(p, f);
    gl::LinkProgram(p);
    // Attached shaders are only marked for deletion here and go away with the program, so no one
    // has to keep their ids.
    gl::DeleteShader(v);
    gl::DeleteShader(f);
    GLint ok = 0;
    gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        gl::GetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
        gl::GetProgramInfoLog(p, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string("shader link: ") + log.data();
        gl::DeleteProgram(p);
        return 0;
    }
    return p;
}

GLuint newTargetTexture(GLint internalFormat, int w, int h, GLenum format, GLenum type) {
    GLuint id = 0;
    gl::GenTextures(1, &id);
    gl::BindTexture(GL_TEXTURE_2D, id);
    // A null pointer reserves storage with undefined contents, so the texture has to be drawn or
    // cleared before it is sampled.
    gl::TexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, format, type, nullptr);
    // The default minifying filter expects mipmaps; with just level 0 the texture would be
    // incomplete without this line.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

bool TextureTarget::ensure(int w, int h) {
    // Cheap when the size is unchanged, so it can be called before each use. After a change of
    // size the ids are new, and ones copied earlier are no longer valid.
    if (fbo && w == width && h == height) return true;
    // Released before the size check, so a zero or negative size also leaves no target behind.
    release();
    if (w <= 0 || h <= 0) return false;
    // Remembered because the setup below binds the new framebuffer; it is bound again before the
    // result is looked at, so failure restores it too.
    GLint bound = 0;
    gl::GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    color = newTargetTexture(GL_RGBA8, w, h, GL_RGBA, GL_UNSIGNED_BYTE);
    gl::BindTexture(GL_TEXTURE_2D, 0);
    gl::GenRenderbuffers(1, &depth);
    gl::BindRenderbuffer(GL_RENDERBUFFER, depth);
    // Depth and stencil share one packed buffer, hence the single combined attachment below.
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    gl::GenFramebuffers(1, &fbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    const bool complete = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl::BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    if (!complete) {
        release();
        return false;
    }
    width = w;
    height = h;
    return true;
}

// Zeroing the ids and size makes a second call harmless and forces the next ensure to build anew.
void TextureTarget::release() {
    if (fbo) gl::DeleteFramebuffers(1, &fbo);
    if (color) gl::DeleteTextures(1, &color);
    if (depth) gl::DeleteRenderbuffers(1, &depth);
    fbo = color = depth = 0;
    width = height = 0;
}

// Expects tightly packed rows, width * height * 4 bytes in all. The new texture stays bound to
// GL_TEXTURE_2D and the unpack alignment stays at 1 on return.
GLuint uploadTexture(const std::uint8_t* rgba, int width, int height, bool mipmaps) {
    GLuint id = 0;
    gl::GenTextures(1, &id);
    gl::BindTexture(GL_TEXTURE_2D, id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Meshes and sprites use coordinates inside 0..1: clamped, a sprite's
    // edge never picks up the opposite edge's pixels.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
        ImageLevel level{width, height, {}};
        const std::uint8_t* px = rgba;
        int n = 0;
        // Each level is made from the one before it until both sides are 1. A 1 x 1 image skips
        // the loop and keeps n at 0.
        while (level.width > 1 || level.height > 1) {
            // Built into a separate object because px may point into level's own pixels, which
            // must live until the halving is done.
            ImageLevel next = halveImage(px, level.width, level.height);
            level = std::move(next);
            px = level.rgba.data();
            gl::TexImage2D(GL_TEXTURE_2D, ++n, GL_RGBA8, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        }
        // Names the last level uploaded, so that completeness and sampling do not depend on levels
        // that were never given.
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, n);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return id;
}

TextureCache::~TextureCache() = default; // GL objects die with the context; release() frees them earlier

GLuint TextureCache::white() {
    if (!white_) {
        const std::uint8_t px[4] = {255, 255, 255, 255};
        white_ = uploadTexture(px, 1, 1, false);
    }
    return white_;
}

// The address alone does not prove a match, as a new image can be allocated where an old one was.
// Locking the weak pointer and comparing it tells them apart, and the revision tells whether the
// same image has changed since its upload.
GLuint TextureCache::get(const std::shared_ptr<engine::Texture>& t) {
    if (!t) return white();
    auto it = entries_.find(t.get());
    // An uploaded image needs its pixels no more: they may have been let go.
    if (it != entries_.end() && it->second.image.lock() == t && it->second.revision == t->revision)
        return it->second.id;
    // Without pixels the caller gets white and nothing new is stored, so the next call tries
    // again.
    if (!t->ensurePixels()) return white();
    if (it != entries_.end() && it->second.image.lock() == t) {
        gl::DeleteTextures(1, &it->second.id);
        entries_.erase(it);
    } else if (it != entries_.end()) {
        // Another image now lives at that address.
        gl::DeleteTextures(1, &it->second.id);
        entries_.erase(it);
    }
    Entry e;
    // Held weakly, so the cache does not keep the image alive; collect relies on this to see it
    // expire.
    e.image = t;
    e.revision = t->revision;
    e.id = uploadTexture(t->rgba.data(), t->width, t->height, true);
    entries_[t.get()] = e;
    return e.id;
}

void TextureCache::collect() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.image.expired()) {
            gl::DeleteTextures(1, &it->second.id);
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::release() {
    for (auto& [k, e] : entries_) gl::DeleteTextures(1, &e.id);
    entries_.clear();
    if (white_) gl::DeleteTextures(1, &white_);
    // Back to 0, so that white() uploads a new texture if the cache is used again.
    white_ = 0;
}

} // namespace backend
