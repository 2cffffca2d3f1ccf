#include "platform/backend/scene_renderer.h"

#include <cstddef>
#include <vector>

#include "platform/backend/meshes.h"

namespace backend {

namespace {

const char* kSceneVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec4 vEmission;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = transpose(inverse(mat3(m))) * aNormal;
    vUV = aUV;
    vColor = iColor;
    vEmission = iEmission;
    gl_Position = uViewProj * w;
}
)";

const char* kSceneFS = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec4 vEmission;
uniform sampler2D uTex;
uniform vec3 uCameraPos;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform int uDirCount;
uniform vec3 uDirDir[2];
uniform vec3 uDirColor[2];
uniform int uLightCount;
uniform vec4 uLightPos[8];   // xyz, range
uniform vec4 uLightColor[8]; // rgb, 1 for a spot
uniform vec4 uLightDir[8];   // xyz, cosine of the half angle
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec3 uClip;          // centre x, y and radius in pixels; radius 0: no clip
uniform int uMode;           // 0 lit, 1 blob shadow
out vec4 fragColor;
void main() {
    if (uClip.z > 0.0 && distance(gl_FragCoord.xy, uClip.xy) > uClip.z) discard;
    if (uMode == 1) {
        float r = length(vUV - vec2(0.5)) * 2.0;
        fragColor = vec4(0.0, 0.0, 0.0, vColor.a * (1.0 - smoothstep(0.45, 1.0, r)));
        return;
    }
    vec4 base = texture(uTex, vec2(vUV.x, 1.0 - vUV.y)) * vColor;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCameraPos - vWorld);
    vec3 light = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 spec = vec3(0.0);
    float gloss = vEmission.a;
    float shininess = mix(8.0, 96.0, gloss);
    for (int i = 0; i < uDirCount; ++i) {
        vec3 l = -normalize(uDirDir[i]);
        float nl = max(dot(n, l), 0.0);
        light += uDirColor[i] * nl;
        if (nl > 0.0) spec += uDirColor[i] * pow(max(dot(n, normalize(l + v)), 0.0), shininess) * gloss;
    }
    for (int i = 0; i < uLightCount; ++i) {
        vec3 d = uLightPos[i].xyz - vWorld;
        float dist = length(d);
        vec3 l = d / max(dist, 1e-4);
        float fall = clamp(1.0 - dist / uLightPos[i].w, 0.0, 1.0);
        fall *= fall;
        if (uLightColor[i].w > 0.5) {
            float c = dot(-l, normalize(uLightDir[i].xyz));
            float edge = uLightDir[i].w;
            fall *= smoothstep(edge, mix(edge, 1.0, 0.35), c);
        }
        float nl = max(dot(n, l), 0.0);
        light += uLightColor[i].rgb * fall * nl;
        if (nl > 0.0) spec += uLightColor[i].rgb * fall * pow(max(dot(n, normalize(l + v)), 0.0), shininess) * gloss;
    }
    vec3 c = base.rgb * light + spec + vEmission.rgb;
    // A soft shoulder instead of a hard clip: bright surfaces keep their shading.
    vec3 over = max(c - vec3(0.8), vec3(0.0));
    c = min(c, vec3(0.8)) + 0.2 * (vec3(1.0) - exp(-over / 0.2));
    float f = 1.0 - exp(-uFogDensity * distance(uCameraPos, vWorld));
    fragColor = vec4(mix(c, uFogColor, clamp(f, 0.0, 1.0)), base.a);
}
)";

const char* kSkyVS = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kSkyFS = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uClip;
out vec4 fragColor;
void main() {
    if (uClip.z > 0.0 && distance(gl_FragCoord.xy, uClip.xy) > uClip.z) discard;
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPos);
    vec3 c;
    if (dir.y >= 0.0) c = mix(uHorizon, uZenith, pow(dir.y, 0.6));
    else c = mix(uHorizon, uGround, clamp(-dir.y * 6.0, 0.0, 1.0));
    fragColor = vec4(c, 1.0);
}
)";

} // namespace

bool SceneRenderer::init(std::string& error) {
    program_ = buildProgram(kSceneVS, kSceneFS, error);
    if (!program_) return false;
    skyProgram_ = buildProgram(kSkyVS, kSkyFS, error);
    if (!skyProgram_) return false;

    auto loc = [&](GLuint p, const char* n) { return gl::GetUniformLocation(p, n); };
    u_ = {loc(program_, "uViewProj"),   loc(program_, "uCameraPos"),   loc(program_, "uAmbientSky"),
          loc(program_, "uAmbientGround"), loc(program_, "uDirCount"), loc(program_, "uDirDir"),
          loc(program_, "uDirColor"),   loc(program_, "uLightCount"),  loc(program_, "uLightPos"),
          loc(program_, "uLightColor"), loc(program_, "uLightDir"),    loc(program_, "uFogColor"),
          loc(program_, "uFogDensity"), loc(program_, "uClip"),        loc(program_, "uMode"),
          loc(program_, "uTex")};
    sky_ = {loc(skyProgram_, "uInvViewProj"), loc(skyProgram_, "uCameraPos"), loc(skyProgram_, "uZenith"),
            loc(skyProgram_, "uHorizon"),     loc(skyProgram_, "uGround"),    loc(skyProgram_, "uClip")};

    gl::GenBuffers(1, &instanceBuffer_);
    auto upload = [&](Mesh& mesh, const MeshData& data) {
        gl::GenVertexArrays(1, &mesh.vao);
        gl::BindVertexArray(mesh.vao);
        gl::GenBuffers(1, &mesh.vbo);
        gl::BindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                       data.vertices.data(), GL_STATIC_DRAW);
        gl::GenBuffers(1, &mesh.ibo);
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
        gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                       data.indices.data(), GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
        gl::EnableVertexAttribArray(0);
        gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, px)));
        gl::EnableVertexAttribArray(1);
        gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, nx)));
        gl::EnableVertexAttribArray(2);
        gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, u)));
        gl::BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        for (GLuint a = 3; a <= 8; ++a) {
            gl::EnableVertexAttribArray(a);
            gl::VertexAttribDivisor(a, 1);
        }
        mesh.indexCount = static_cast<GLsizei>(data.indices.size());
        gl::BindVertexArray(0);
    };
    for (int s = 0; s < 7; ++s) upload(meshes_[s], buildMesh(static_cast<engine::MeshShape>(s)));
    upload(disc_, buildDisc(32));
    gl::GenVertexArrays(1, &skyVao_);
    return true;
}

void SceneRenderer::release() {
    for (Mesh* m : {&meshes_[0], &meshes_[1], &meshes_[2], &meshes_[3], &meshes_[4], &meshes_[5], &meshes_[6], &disc_}) {
        if (m->vao) gl::DeleteVertexArrays(1, &m->vao);
        if (m->vbo) gl::DeleteBuffers(1, &m->vbo);
        if (m->ibo) gl::DeleteBuffers(1, &m->ibo);
        *m = {};
    }
    if (instanceBuffer_) gl::DeleteBuffers(1, &instanceBuffer_);
    if (skyVao_) gl::DeleteVertexArrays(1, &skyVao_);
    if (program_) gl::DeleteProgram(program_);
    if (skyProgram_) gl::DeleteProgram(skyProgram_);
    instanceBuffer_ = skyVao_ = program_ = skyProgram_ = 0;
}

void SceneRenderer::bindInstances(const Mesh& m, std::size_t first) {
    gl::BindVertexArray(m.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const auto stride = static_cast<GLsizei>(sizeof(DrawInstance));
    const std::size_t base = first * sizeof(DrawInstance);
    for (GLuint i = 0; i < 4; ++i)
        gl::VertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<void*>(base + offsetof(DrawInstance, model) + i * 16));
    gl::VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(DrawInstance, color)));
    gl::VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(base + offsetof(DrawInstance, emission)));
}

void SceneRenderer::drawInstances(const Mesh& mesh, std::size_t first, std::size_t count) {
    bindInstances(mesh, first);
    gl::DrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    ++gl::drawCalls;
}

static bool closedShape(engine::MeshShape s) {
    return s != engine::MeshShape::Plane && s != engine::MeshShape::Quad;
}

void SceneRenderer::draw(const RenderList& list, TextureCache& textures, bool drawSky, float cx, float cy, float cr) {
    if (!list.hasCamera) return;
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);

    if (drawSky) {
        Mat4 inv;
        if (list.viewProjection.inverse(inv)) {
            gl::DepthMask(GL_FALSE);
            gl::Disable(GL_DEPTH_TEST);
            gl::UseProgram(skyProgram_);
            gl::UniformMatrix4fv(sky_.invViewProj, 1, GL_FALSE, inv.m);
            gl::Uniform3f(sky_.cameraPos, list.cameraPosition.x, list.cameraPosition.y, list.cameraPosition.z);
            gl::Uniform3f(sky_.zenith, list.sky.zenith.x, list.sky.zenith.y, list.sky.zenith.z);
            gl::Uniform3f(sky_.horizon, list.sky.horizon.x, list.sky.horizon.y, list.sky.horizon.z);
            gl::Uniform3f(sky_.ground, list.sky.ground.x, list.sky.ground.y, list.sky.ground.z);
            gl::Uniform3f(sky_.clip, cx, cy, cr);
            gl::BindVertexArray(skyVao_);
            gl::DrawArrays(GL_TRIANGLES, 0, 3);
            ++gl::drawCalls;
            gl::Enable(GL_DEPTH_TEST);
        }
    }

    gl::DepthMask(GL_TRUE);
    gl::UseProgram(program_);
    gl::UniformMatrix4fv(u_.viewProj, 1, GL_FALSE, list.viewProjection.m);
    gl::Uniform3f(u_.cameraPos, list.cameraPosition.x, list.cameraPosition.y, list.cameraPosition.z);
    gl::Uniform3f(u_.ambientSky, list.ambientSky.x, list.ambientSky.y, list.ambientSky.z);
    gl::Uniform3f(u_.ambientGround, list.ambientGround.x, list.ambientGround.y, list.ambientGround.z);
    float dirDir[6] = {}, dirColor[6] = {};
    for (std::size_t i = 0; i < list.directional.size() && i < 2; ++i) {
        const auto& d = list.directional[i];
        dirDir[i * 3] = d.direction.x, dirDir[i * 3 + 1] = d.direction.y, dirDir[i * 3 + 2] = d.direction.z;
        dirColor[i * 3] = d.color.x, dirColor[i * 3 + 1] = d.color.y, dirColor[i * 3 + 2] = d.color.z;
    }
    gl::Uniform1i(u_.dirCount, static_cast<GLint>(list.directional.size()));
    gl::Uniform3fv(u_.dirDir, 2, dirDir);
    gl::Uniform3fv(u_.dirColor, 2, dirColor);
    float lp[32] = {}, lc[32] = {}, ld[32] = {};
    const std::size_t nl = list.local.size() < 8 ? list.local.size() : 8;
    for (std::size_t i = 0; i < nl; ++i) {
        const auto& l = list.local[i];
        lp[i * 4] = l.position.x, lp[i * 4 + 1] = l.position.y, lp[i * 4 + 2] = l.position.z, lp[i * 4 + 3] = l.range;
        lc[i * 4] = l.color.x, lc[i * 4 + 1] = l.color.y, lc[i * 4 + 2] = l.color.z, lc[i * 4 + 3] = l.spot ? 1.0f : 0.0f;
        ld[i * 4] = l.direction.x, ld[i * 4 + 1] = l.direction.y, ld[i * 4 + 2] = l.direction.z,
        ld[i * 4 + 3] = l.cosHalfAngle;
    }
    gl::Uniform1i(u_.lightCount, static_cast<GLint>(nl));
    gl::Uniform4fv(u_.lightPos, 8, lp);
    gl::Uniform4fv(u_.lightColor, 8, lc);
    gl::Uniform4fv(u_.lightDir, 8, ld);
    gl::Uniform3f(u_.fogColor, list.fogColor.x, list.fogColor.y, list.fogColor.z);
    gl::Uniform1f(u_.fogDensity, list.fogDensity);
    gl::Uniform3f(u_.clip, cx, cy, cr);
    gl::Uniform1i(u_.mode, 0);
    gl::Uniform1i(u_.tex, 0);
    gl::ActiveTexture(GL_TEXTURE0);

    // One upload of every instance, blobs after the meshes.
    const std::size_t total = list.instances.size() + list.blobs.size();
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * sizeof(DrawInstance)), nullptr, GL_STREAM_DRAW);
    if (!list.instances.empty())
        gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(list.instances.size() * sizeof(DrawInstance)),
                          list.instances.data());
    if (!list.blobs.empty())
        gl::BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(list.instances.size() * sizeof(DrawInstance)),
                          static_cast<GLsizeiptr>(list.blobs.size() * sizeof(DrawInstance)), list.blobs.data());

    // Eye space mirrors the world (the eye looks along its own +z), so the
    // meshes' outside faces wind clockwise on screen.
    gl::FrontFace(GL_CW);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    bool culling = true, blending = false;
    gl::Disable(GL_BLEND);
    auto drawRun = [&](const DrawRun& r) {
        const bool wantCull = closedShape(r.shape) && !r.transparent;
        if (wantCull != culling) {
            (wantCull ? gl::Enable : gl::Disable)(GL_CULL_FACE);
            culling = wantCull;
        }
        gl::BindTexture(GL_TEXTURE_2D, textures.get(r.texture));
        drawInstances(meshes_[static_cast<int>(r.shape)], r.first, r.count);
    };
    std::size_t i = 0;
    for (; i < list.runs.size() && !list.runs[i].transparent; ++i) drawRun(list.runs[i]);

    // Shadows lie on what was drawn so far, before anything see-through.
    if (!list.blobs.empty()) {
        gl::Enable(GL_BLEND);
        gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        blending = true;
        gl::DepthMask(GL_FALSE);
        gl::Disable(GL_CULL_FACE);
        culling = false;
        gl::Uniform1i(u_.mode, 1);
        drawInstances(disc_, list.instances.size(), list.blobs.size());
        gl::Uniform1i(u_.mode, 0);
        gl::DepthMask(GL_TRUE);
    }
    if (i < list.runs.size()) {
        if (!blending) {
            gl::Enable(GL_BLEND);
            gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        gl::DepthMask(GL_FALSE);
        for (; i < list.runs.size(); ++i) drawRun(list.runs[i]);
        gl::DepthMask(GL_TRUE);
    }
    gl::Disable(GL_BLEND);
    gl::Disable(GL_CULL_FACE);
    gl::BindVertexArray(0);
}

} // namespace backend
