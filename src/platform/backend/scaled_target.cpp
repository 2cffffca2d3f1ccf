/*
 * Stretches a smaller off-screen picture over the bound framebuffer with one textured triangle.
 * init must succeed before ensure can make a target, and until there is one drawScaledUp does
 * nothing. The calls need a current GL context, and the caller sets the viewport.
 */
#include "platform/backend/scaled_target.h"

#include "platform/backend/gl_util.h"

namespace backend {

namespace {

// Corners (-1, -1), (3, -1) and (-1, 3) cover the whole view without a diagonal seam; vUV runs
// 0..1 across the visible part.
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

} // namespace

bool ScaledTarget::init(std::string& error) {
    program_ = buildProgram(kCopyVS, kCopyFS, error);
    if (!program_) return false;
    gl::UseProgram(program_); // reads texture unit 0, set once
    gl::Uniform1i(gl::GetUniformLocation(program_, "uTex"), 0);
    gl::UseProgram(0);
    // Exactly twice the size reads each texel into four pixels unfiltered:
    // as sharp as the picture gets, and a software rasterizer's cheapest
    // copy (cheaper than filtering, and than fetching texels by position).
    gl::GenSamplers(1, &nearest_);
    gl::SamplerParameteri(nearest_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::SamplerParameteri(nearest_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl::SamplerParameteri(nearest_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::SamplerParameteri(nearest_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Stays empty, as vertices come from gl_VertexID, but a core profile draws nothing without one
    // bound.
    gl::GenVertexArrays(1, &vao_);
    return true;
}

void ScaledTarget::release() {
    target_.release();
    if (vao_) gl::DeleteVertexArrays(1, &vao_);
    if (program_) gl::DeleteProgram(program_);
    if (nearest_) gl::DeleteSamplers(1, &nearest_);
    vao_ = program_ = nearest_ = 0;
}

bool ScaledTarget::ensure(int w, int h) { return program_ && target_.ensure(w, h); }

void ScaledTarget::drawScaledUp(int w, int h) {
    if (!target_.fbo) return;
    // 640 x 360 onto 1280 x 720 counts; other sizes use the texture's own filtering.
    const bool doubling = w == 2 * target_.width && h == 2 * target_.height;
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_BLEND);
    gl::Disable(GL_CULL_FACE);
    gl::DepthMask(GL_FALSE);
    gl::UseProgram(program_);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindSampler(0, doubling ? nearest_ : 0);
    gl::BindTexture(GL_TEXTURE_2D, target_.color);
    gl::BindVertexArray(vao_);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    ++gl::drawCalls;
    gl::BindVertexArray(0);
    // A sampler left bound would override the filtering of later textures on unit 0.
    gl::BindSampler(0, 0);
    // Depth writes come back because the mask also blocks depth clears; depth test, blending and
    // culling stay off.
    gl::DepthMask(GL_TRUE);
}

} // namespace backend
