#include "platform/backend/scaled_target.h"

#include "platform/backend/gl_util.h"

namespace backend {

namespace {

const char* kCopyVS = R"(#version 330 core
out vec2 vUV;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vUV = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kCopyFS = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vUV);
}
)";

// Exactly twice the size: each pixel of the picture is one texel, read
// without filtering.
const char* kDoubleFS = R"(#version 330 core
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = texelFetch(uTex, ivec2(gl_FragCoord.xy) / 2, 0);
}
)";

} // namespace

bool ScaledTarget::init(std::string& error) {
    program_ = buildProgram(kCopyVS, kCopyFS, error);
    if (!program_) return false;
    doubleProgram_ = buildProgram(kCopyVS, kDoubleFS, error);
    if (!doubleProgram_) return false;
    gl::GenVertexArrays(1, &vao_);
    return true;
}

void ScaledTarget::releaseTarget() {
    if (fbo_) gl::DeleteFramebuffers(1, &fbo_);
    if (color_) gl::DeleteTextures(1, &color_);
    if (depth_) gl::DeleteRenderbuffers(1, &depth_);
    fbo_ = color_ = depth_ = 0;
    w_ = h_ = 0;
}

void ScaledTarget::release() {
    releaseTarget();
    if (vao_) gl::DeleteVertexArrays(1, &vao_);
    if (program_) gl::DeleteProgram(program_);
    if (doubleProgram_) gl::DeleteProgram(doubleProgram_);
    vao_ = program_ = doubleProgram_ = 0;
}

bool ScaledTarget::ensure(int w, int h) {
    if (fbo_ && w == w_ && h == h_) return true;
    releaseTarget();
    if (!program_ || w <= 0 || h <= 0) return false;
    gl::GenTextures(1, &color_);
    gl::BindTexture(GL_TEXTURE_2D, color_);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::BindTexture(GL_TEXTURE_2D, 0);
    gl::GenRenderbuffers(1, &depth_);
    gl::BindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    gl::GenFramebuffers(1, &fbo_);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool complete = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        releaseTarget();
        return false;
    }
    w_ = w;
    h_ = h;
    return true;
}

void ScaledTarget::drawScaledUp(int w, int h) {
    if (!fbo_) return;
    // Exactly twice the size copies each pixel into four: as sharp as the
    // picture gets, and cheaper than filtering.
    const bool doubling = w == 2 * w_ && h == 2 * h_;
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_BLEND);
    gl::Disable(GL_CULL_FACE);
    gl::DepthMask(GL_FALSE);
    const GLuint program = doubling ? doubleProgram_ : program_;
    gl::UseProgram(program);
    gl::Uniform1i(gl::GetUniformLocation(program, "uTex"), 0);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindSampler(0, 0);
    gl::BindTexture(GL_TEXTURE_2D, color_);
    gl::BindVertexArray(vao_);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    ++gl::drawCalls;
    gl::BindVertexArray(0);
    gl::DepthMask(GL_TRUE);
}

} // namespace backend
