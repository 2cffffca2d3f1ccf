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
    for (GLuint p : {program_, doubleProgram_}) { // both read texture unit 0, set once
        gl::UseProgram(p);
        gl::Uniform1i(gl::GetUniformLocation(p, "uTex"), 0);
    }
    gl::UseProgram(0);
    gl::GenVertexArrays(1, &vao_);
    return true;
}

void ScaledTarget::release() {
    target_.release();
    if (vao_) gl::DeleteVertexArrays(1, &vao_);
    if (program_) gl::DeleteProgram(program_);
    if (doubleProgram_) gl::DeleteProgram(doubleProgram_);
    vao_ = program_ = doubleProgram_ = 0;
}

bool ScaledTarget::ensure(int w, int h) { return program_ && target_.ensure(w, h); }

void ScaledTarget::drawScaledUp(int w, int h) {
    if (!target_.fbo) return;
    // Exactly twice the size copies each pixel into four: as sharp as the
    // picture gets, and cheaper than filtering.
    const bool doubling = w == 2 * target_.width && h == 2 * target_.height;
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_BLEND);
    gl::Disable(GL_CULL_FACE);
    gl::DepthMask(GL_FALSE);
    gl::UseProgram(doubling ? doubleProgram_ : program_);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindSampler(0, 0);
    gl::BindTexture(GL_TEXTURE_2D, target_.color);
    gl::BindVertexArray(vao_);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    ++gl::drawCalls;
    gl::BindVertexArray(0);
    gl::DepthMask(GL_TRUE);
}

} // namespace backend
