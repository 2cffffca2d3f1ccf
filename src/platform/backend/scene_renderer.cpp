/*
 * Turns a collected RenderList into OpenGL draws, using shader variants compiled from shared
 * sources with defines in front. init builds the programs, shape meshes and samplers. draw then
 * uploads new mesh files, writes the instances, blobs and casters into one shared buffer, fills
 * the shadow map, and draws opaque runs, sky, blobs, see-through runs and rain in that order. Runs
 * address the shared buffer by offset, and a frame counter tells each mesh program when its
 * per-frame uniforms are stale. release deletes the GL objects; all of it needs a current GL
 * context.
 */
#include "platform/backend/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "platform/backend/meshes.h"

namespace backend {

namespace {

// The mesh program comes in variants, chosen by defines in front of the
// source: TEXTURED samples "_MainTex" (untextured meshes skip the lookup),
// BLOB draws the soft shadow discs, SHADOW looks the sun's shadow map up,
// FAST (the lighter picture) lights by sky and sun per vertex and leaves out
// the highlights. A software rasterizer pays for every instruction of every
// pixel, so each variant carries only what it uses.
// Local lights: `localLight` says whether light `i` reaches point `p` of
// normal `n`, and how (direction, falloff, facing).
const char* kLocalLights = R"(
uniform vec4 uLightPos[8];   // xyz, 1 / range
uniform vec4 uLightColor[8]; // rgb, 1 for a spot
uniform vec4 uLightDir[8];   // xyz normalized, cosine of the half angle
bool localLight(int i, vec3 p, vec3 n, out vec3 l, out float fall, out float nl) {
    vec3 d = uLightPos[i].xyz - p;
    float x2 = dot(d, d) * uLightPos[i].w * uLightPos[i].w;
    l = vec3(0.0);
    fall = 0.0;
    nl = 0.0;
    if (x2 >= 1.0) return false;
    float dist = sqrt(x2) / uLightPos[i].w;
    l = d / max(dist, 1e-4);
    fall = (1.0 - x2) * (1.0 - x2);
    if (uLightColor[i].w > 0.5) {
        float c = dot(-l, uLightDir[i].xyz);
        float edge = uLightDir[i].w;
        fall *= smoothstep(edge, mix(edge, 1.0, 0.35), c);
    }
    // Lamps and headlights graze the road: a saturating curve keeps the
    // ground lit at low angles instead of fading with the cosine.
    nl = max(dot(n, l), 0.0);
    nl = nl * 1.1 / (nl + 0.1);
    return true;
}
)";

// The source carries no version line because buildMeshProgram puts one in front, followed by the
// defines. Locations 3 to 10 are per instance and must match the offsets in bindInstances and the
// divisors set in init. On the normal's inverse scale: with a local x axis stretched to length 2,
// the x part of the normal is divided by 4 and multiplied by the axis again, which leaves half of
// it, as a stretched surface needs.
const char* kSceneVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec4 iUV;
layout(location = 10) in uint iLights;
#ifdef MESH
// A mesh from a file: its tangents (w: which way the bitangent points) and
// its second texture set (baked light).
layout(location = 11) in vec4 aTangent;
layout(location = 12) in vec2 aUV1;
out vec4 vTangent;
out vec2 vUV1;
#endif
#ifdef VERTEX_AO
// Baked occlusion sampled at the vertices: no lookup per pixel.
layout(location = 15) in float aOcclusion;
out float vOcclusion;
#endif
#ifdef SKINNED
// Up to four joints per vertex; each joint's matrix is three rows, so 64
// joints fit in the uniforms every driver has.
layout(location = 13) in vec4 aJoints;
layout(location = 14) in vec4 aWeights;
uniform vec4 uJoints[192];
#endif
uniform mat4 uViewProj;
#ifdef FAST
// The lighter picture lights by the sky and the sun per vertex (exact on
// flat faces, which most are), both sides for faces seen from behind.
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform int uDirCount;
uniform vec3 uDirToLight[2];
uniform vec3 uDirColor[2];
uniform float uWet;
out vec3 vLightFront;
out vec3 vLightBack;
out vec2 vWet; // front, back
vec3 litBy(vec3 n) {
    vec3 l = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    for (int i = 0; i < uDirCount; ++i) l += uDirColor[i] * max(dot(n, uDirToLight[i]), 0.0);
    return l;
}
#endif
#ifdef SHADOW
uniform mat4 uShadowMatrix; // world to the map: x, y across it and depth, all 0..1
uniform vec2 uShadowOffset; // x: metres along the normal the lookup moves off the surface
out vec3 vShadow;
#endif
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
flat out vec4 vColor; // the instance's own: flat, so no pixel pays to interpolate them
flat out vec4 vEmission;
flat out uint vLights;
#if defined(TEXTURED) && !defined(MESH)
flat out float vGlowMask;
#endif
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec3 pos = aPos, normal = aNormal;
#ifdef SKINNED
    // The vertex in the pose: its joints' rows blended by weight, then applied once.
    ivec4 j = ivec4(aJoints + 0.5) * 3;
    vec4 r0 = aWeights.x * uJoints[j.x] + aWeights.y * uJoints[j.y] + aWeights.z * uJoints[j.z] + aWeights.w * uJoints[j.w];
    vec4 r1 = aWeights.x * uJoints[j.x + 1] + aWeights.y * uJoints[j.y + 1] + aWeights.z * uJoints[j.z + 1] +
              aWeights.w * uJoints[j.w + 1];
    vec4 r2 = aWeights.x * uJoints[j.x + 2] + aWeights.y * uJoints[j.y + 2] + aWeights.z * uJoints[j.z + 2] +
              aWeights.w * uJoints[j.w + 2];
    vec4 p4 = vec4(aPos, 1.0);
    pos = vec3(dot(r0, p4), dot(r1, p4), dot(r2, p4));
    normal = vec3(dot(r0.xyz, aNormal), dot(r1.xyz, aNormal), dot(r2.xyz, aNormal));
#endif
    vec4 w = m * vec4(pos, 1.0);
    vWorld = w.xyz;
    // Rotation times scale: the normal goes through the rotation and the
    // inverse scale, which is each axis divided by its squared length.
    vec3 a = iM0.xyz, b = iM1.xyz, c = iM2.xyz;
    vNormal = a * (normal.x / max(dot(a, a), 1e-12)) + b * (normal.y / max(dot(b, b), 1e-12)) +
              c * (normal.z / max(dot(c, c), 1e-12));
#ifdef MESH
    vec3 t = aTangent.xyz;
#ifdef SKINNED
    t = vec3(dot(r0.xyz, t), dot(r1.xyz, t), dot(r2.xyz, t));
#endif
    vTangent = vec4(mat3(m) * t, aTangent.w);
    vUV1 = aUV1;
#endif
#ifdef VERTEX_AO
    vOcclusion = aOcclusion;
#endif
#ifdef FAST
    vec3 nn = normalize(vNormal);
    vLightFront = litBy(nn);
    vLightBack = litBy(-nn);
    vWet = uWet * vec2(smoothstep(0.6, 0.9, nn.y), smoothstep(0.6, 0.9, -nn.y));
#endif
    vec2 uv = aUV;
#ifdef MESH
    // A file's texture coordinates run down the image, as its rows do.
    vUV = uv;
#else
#ifdef TEXTURED
    // Tiling: the face's u and v run along two of the local axes, told
    // apart by its normal (x faces: z and y; y faces: x and z; z faces: x and y).
    if (iUV.x > 0.0) {
        vec3 an = abs(aNormal);
        uv *= an.x > 0.5 ? iUV.zy : (an.y > 0.5 ? iUV.xz : iUV.xy);
    }
    vGlowMask = iUV.w;
#endif
    vUV = vec2(uv.x, 1.0 - uv.y);
#endif
    vColor = iColor;
    vEmission = iEmission;
    vLights = iLights;
#ifdef SHADOW
    // The lookup starts a little off the surface along its normal, so a
    // surface never shadows itself (acne) at grazing light.
    vShadow = (uShadowMatrix * vec4(w.xyz + normalize(vNormal) * uShadowOffset.x, 1.0)).xyz;
#endif
    gl_Position = uViewProj * w;
}
)";

// The lowest set bit picks the next light: for bits 0110, low is 2, and the float 2.0 has exponent
// field 128, so 128 - 127 gives light 1. The shoulder leaves colours up to 0.8 alone and bends the
// rest towards 1: a value of 1.0 becomes 0.8 + 0.2 * (1 - exp(-1)), about 0.93. Fog is mixed in
// after that, so distant surfaces settle on the exact fog colour.
const char* kSceneFS = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
flat in vec4 vColor;
flat in vec4 vEmission;
flat in uint vLights; // bit i: local light i may reach this instance
#if defined(TEXTURED) && !defined(MESH)
flat in float vGlowMask;
#endif
#ifdef MESH
// The material: x metalness, y the alpha below which a masked texel is cut
// away; light of its own through the emission texture.
uniform vec4 uMaterial;
uniform vec3 uEmissive;
in vec4 vTangent;
in vec2 vUV1;
uniform sampler2D uNormalMap;
uniform sampler2D uOcclusion;
uniform sampler2D uEmissiveMap;
#endif
#ifdef VERTEX_AO
in float vOcclusion;
#endif
#ifdef FAST
in vec3 vLightFront;
in vec3 vLightBack;
in vec2 vWet;
#endif
uniform sampler2D uTex;
uniform vec3 uCameraPos;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform int uDirCount;
uniform vec3 uDirToLight[2]; // normalized, towards the light
uniform vec3 uDirColor[2];
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uWet;          // 0..1: rain on the ground
uniform float uExposure;     // gain on what is lit
// Which local lights may shine on each column and row of tiles of the
// picture, a bit each, and the tiles per pixel.
uniform uint uLightColumns[LIGHT_COLUMNS];
uniform uint uLightRows[LIGHT_ROWS];
uniform vec2 uTileScale;
#ifdef SHADOW
uniform highp sampler2DShadow uShadowMap;
uniform vec2 uShadowOffset; // y: half a texel of the map
in vec3 vShadow;
// How much of the sun reaches this point, fading out towards the map's
// edges. A hardware-compared lookup is filtered over 2x2 texels; where the
// pixels are cheap (a graphics card), four of them half a texel apart make
// a 3x3 tent that smooths the texel steps along a shadow's edge. A software
// rasterizer takes the single lookup (the four cost it about 2 ms a frame more).
float sunLight() {
    vec2 edge = abs(vShadow.xy - 0.5) * 2.0;
    float fade = smoothstep(0.8, 1.0, max(edge.x, edge.y));
    if (fade >= 1.0 || vShadow.z >= 1.0) return 1.0;
#ifdef SHADOW_TENT
    float h = uShadowOffset.y;
    float lit = 0.25 * (texture(uShadowMap, vec3(vShadow.xy + vec2(-h, -h), vShadow.z)) +
                        texture(uShadowMap, vec3(vShadow.xy + vec2(h, -h), vShadow.z)) +
                        texture(uShadowMap, vec3(vShadow.xy + vec2(-h, h), vShadow.z)) +
                        texture(uShadowMap, vec3(vShadow.xy + vec2(h, h), vShadow.z)));
#else
    float lit = texture(uShadowMap, vShadow);
#endif
    return mix(lit, 1.0, fade);
}
#endif
out vec4 fragColor;
// A highlight's falloff, c to the power s, taken as exp(s (c - 1)): the
// same at the highlight's peak and a touch wider on its flanks, for one
// exponential instead of a logarithm and an exponential.
float specular(float c, float s) { return exp2(s * 1.442695 * (min(c, 1.0) - 1.0)); }
void main() {
#ifdef BLOB
    float r = length(vUV - vec2(0.5)) * 2.0;
    fragColor = vec4(0.0, 0.0, 0.0, vColor.a * (1.0 - smoothstep(0.45, 1.0, r)));
#else
    vec3 emission = vEmission.rgb;
#ifdef TEXTURED
    vec4 base = texture(uTex, vUV) * vColor;
#ifndef MESH
    // A glow mask: the texture's alpha says where the glow shows (lit windows).
    if (vGlowMask > 0.5) {
        emission *= base.a;
        base.a = vColor.a;
    }
#endif
#else
    vec4 base = vColor;
#endif
#ifdef ALPHA_MASK
    if (base.a < uMaterial.y) discard;
    base.a = 1.0;
#endif
    vec3 n = normalize(vNormal);
#if defined(NORMAL_MAP) && !defined(FAST)
    // The normal map's x along the tangent, y along the bitangent (its side
    // from the tangent's w), z out of the surface.
    // A tangent along the normal (or none) leaves the normal as it is
    // rather than making it undefined.
    vec3 tangent = vTangent.xyz - n * dot(n, vTangent.xyz);
    tangent *= inversesqrt(max(dot(tangent, tangent), 1e-12));
    vec3 bitangent = cross(n, tangent) * vTangent.w;
    vec3 tn = texture(uNormalMap, vUV).xyz * 2.0 - 1.0;
    n = normalize(tangent * tn.x + bitangent * tn.y + n * tn.z);
#endif
    if (!gl_FrontFacing) n = -n;
#ifdef OCCLUSION
    // Baked ambient occlusion darkens the light from the sky and the ground.
    float ao = mix(1.0, texture(uOcclusion, vUV1).r, uMaterial.z);
#elif defined(VERTEX_AO)
    float ao = vOcclusion;
#else
    float ao = 1.0;
#endif
#ifdef EMISSIVE_MAP
    emission += uEmissive * texture(uEmissiveMap, vUV).rgb;
#endif
#ifdef GLOW_ALPHA
    // The emission folded into the base colour's alpha: one lookup for both.
    emission += uEmissive * base.a;
    base.a = 1.0;
#endif
    vec3 toEye = uCameraPos - vWorld;
    float eyeDist = length(toEye);
    vec3 v = toEye / max(eyeDist, 1e-4);
    vec3 highlight = vec3(0.0);
#ifdef FAST
    vec3 light = (gl_FrontFacing ? vLightFront : vLightBack) * ao;
    float wet = gl_FrontFacing ? vWet.x : vWet.y;
    base.rgb *= 1.0 - 0.4 * wet;
#else
    vec3 light = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5) * ao;
    float gloss = vEmission.a;
    // Wet ground: what faces up darkens and takes a sheen of the lights.
    float wet = uWet * smoothstep(0.6, 0.9, n.y);
    base.rgb *= 1.0 - 0.4 * wet;
    gloss = mix(gloss, 0.9, wet);
    float shininess = mix(8.0, 96.0, gloss);
#ifdef SHADOW
    float sun = dot(n, uDirToLight[0]) > 0.0 ? sunLight() : 1.0;
#else
    float sun = 1.0;
#endif
    for (int i = 0; i < uDirCount; ++i) {
        vec3 l = uDirToLight[i];
        float nl = max(dot(n, l), 0.0);
        vec3 dc = uDirColor[i] * (i == 0 ? sun : 1.0);
        light += dc * nl;
        if (nl > 0.0) highlight += dc * specular(dot(n, normalize(l + v)), shininess) * gloss;
    }
#endif
#ifdef LOCAL_LIGHTS
    // The lights of this instance, lowest bit first; in the full picture
    // only those that may reach this tile. The tiles save whole lights where
    // each pixel pays much for one, but they make the light's index differ
    // from pixel to pixel, which costs a software rasterizer a gather for
    // every uniform it reads of that light: the lighter picture, cheap per
    // light, keeps the index the same over the instance.
#ifdef FAST
    uint bits = vLights;
#else
    ivec2 tile = clamp(ivec2(gl_FragCoord.xy * uTileScale), ivec2(0), ivec2(LIGHT_COLUMNS - 1, LIGHT_ROWS - 1));
    uint bits = vLights & uLightColumns[tile.x] & uLightRows[tile.y];
#endif
    while (bits != 0u) {
        uint low = bits & (~bits + 1u);
        int i = int(floatBitsToUint(float(low)) >> 23) - 127; // a power of two's exponent: its bit
        bits ^= low;
        vec3 l;
        float fall, nl;
        if (!localLight(i, vWorld, n, l, fall, nl)) continue;
        light += uLightColor[i].rgb * fall * nl;
#ifndef FAST
        if (nl > 0.0) highlight += uLightColor[i].rgb * fall * specular(dot(n, normalize(l + v)), shininess) * gloss;
#endif
    }
#endif
#ifndef FAST
    // A wet road mirrors a little of the sky at a glance.
    highlight += uFogColor * (0.25 * wet * pow(1.0 - max(dot(n, v), 0.0), 4.0));
#endif
#if defined(MESH) && !defined(FAST)
    // Metal: less diffuse light, highlights in its own colour.
    highlight *= mix(vec3(1.0), base.rgb * 1.6, uMaterial.x);
    base.rgb *= 1.0 - 0.75 * uMaterial.x;
#endif
    vec3 c = (base.rgb * light + highlight) * uExposure + emission;
    // A soft shoulder instead of a hard clip: bright surfaces keep their shading.
    vec3 over = max(c - vec3(0.8), vec3(0.0));
    c = min(c, vec3(0.8)) + 0.2 * (vec3(1.0) - exp(-over / 0.2));
    float f = 1.0 - exp(-uFogDensity * eyeDist);
    fragColor = vec4(mix(c, uFogColor, clamp(f, 0.0, 1.0)), base.a);
#endif
}
)";

// The shadow map holds only depth: the casters seen from the sun.
const char* kDepthVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
#ifdef SKINNED
layout(location = 13) in vec4 aJoints;
layout(location = 14) in vec4 aWeights;
uniform vec4 uJoints[192];
#endif
#ifdef ALPHA_MASK
layout(location = 2) in vec2 aUV;
out vec2 vUV;
#endif
uniform mat4 uViewProj;
void main() {
    vec4 p = vec4(aPos, 1.0);
#ifdef ALPHA_MASK
    vUV = aUV;
#endif
#ifdef SKINNED
    ivec4 j = ivec4(aJoints + 0.5) * 3;
    vec4 r0 = aWeights.x * uJoints[j.x] + aWeights.y * uJoints[j.y] + aWeights.z * uJoints[j.z] + aWeights.w * uJoints[j.w];
    vec4 r1 = aWeights.x * uJoints[j.x + 1] + aWeights.y * uJoints[j.y + 1] + aWeights.z * uJoints[j.z + 1] +
              aWeights.w * uJoints[j.w + 1];
    vec4 r2 = aWeights.x * uJoints[j.x + 2] + aWeights.y * uJoints[j.y + 2] + aWeights.z * uJoints[j.z + 2] +
              aWeights.w * uJoints[j.w + 2];
    p = vec4(dot(r0, p), dot(r1, p), dot(r2, p), 1.0);
#endif
    gl_Position = uViewProj * (mat4(iM0, iM1, iM2, iM3) * p);
}
)";

// Cut-out cards (leaves, wire) cast the shadow of what their texture keeps.
const char* kDepthFS = R"(
#ifdef ALPHA_MASK
in vec2 vUV;
uniform sampler2D uTex;
uniform float uCutoff;
void main() {
    if (texture(uTex, vUV).a < uCutoff) discard;
}
#else
void main() {}
#endif
)";

// The sky is drawn after the opaque meshes just inside the far plane (on
// it, rasterizers may clip it away), so only the pixels nothing covers are
// shaded.
const char* kSkyVS = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 0.999999, 1.0);
}
)";

// Each pixel's view ray is rebuilt by taking its point on the far plane back to the world. Below
// the horizon the colour reaches uGround once dir.y falls to -1/6. Cloud cover raises the thinnest
// cloud's opacity: at cover 1 a texel of alpha 0 still counts 0.6, before the fade near the
// horizon. The 0.15 added to dir.y keeps the division finite at the horizon.
const char* kSkyFS = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform sampler2D uClouds;
uniform vec4 uCloudLight; // rgb; a = 1 when there is a cloud texture
uniform vec2 uCloudMove;  // cover 0..1, drift
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPos);
    vec3 c;
    if (dir.y >= 0.0) {
        c = mix(uHorizon, uZenith, pow(dir.y, 0.6));
        if (uCloudLight.a > 0.5) {
            // A layer of cloud overhead, thinning out towards the horizon.
            vec2 p = dir.xz / (dir.y + 0.15) * 0.3 + vec2(uCloudMove.y, 0.0);
            vec4 k = texture(uClouds, p);
            float a = mix(k.a, 0.6 + 0.4 * k.a, uCloudMove.x) * smoothstep(0.0, 0.3, dir.y);
            c = mix(c, k.rgb * uCloudLight.rgb, a);
        }
    }
    else c = mix(uHorizon, uGround, clamp(-dir.y * 6.0, 0.0, 1.0));
    fragColor = vec4(c, 1.0);
}
)";

// Rain: thin streaks falling across the whole view, one instance each, with
// no vertex data (positions come from the instance number and the time).
const char* kRainVS = R"(#version 330 core
uniform float uTime;
uniform vec2 uPixel;   // the size of a pixel in clip units
out float vAlong;
float hash(float n) { return fract(sin(n * 12.9898) * 43758.5453); }
void main() {
    float id = float(gl_InstanceID);
    float x = hash(id) * 2.4 - 1.2;
    float depth = hash(id + 17.0);                 // near streaks are longer and faster
    float speed = mix(1.6, 3.2, depth);
    float len = mix(0.06, 0.2, depth);
    float y = 1.3 - fract(hash(id + 41.0) + uTime * speed / 2.6) * 2.6;
    int corner = gl_VertexID % 6;
    float u = (corner == 1 || corner == 2 || corner == 4) ? 1.0 : 0.0;
    float t = (corner == 2 || corner == 4 || corner == 5) ? 1.0 : 0.0;
    float width = mix(1.0, 2.2, depth) * uPixel.x;
    vec2 p = vec2(x + (u - 0.5) * width + 0.18 * len * t, y + len * t);
    vAlong = t;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// vAlong runs from 0 at a streak's lower end to 1 at its upper end, so the alpha fades along its
// length. The result needs the blending that draw has switched on before it calls drawRain.
const char* kRainFS = R"(#version 330 core
in float vAlong;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(uColor.rgb, uColor.a * vAlong);
}
)";

} // namespace

// The variant for what local lights reach: the per-pixel loop over them.
// A software rasterizer runs a loop's body at least once for every block
// of pixels, so what no light reaches is drawn by a program without it.
const char* const kLit = "#define LOCAL_LIGHTS\n";

// Compiles one variant and looks up its uniforms. The defines must follow the version line and
// each must end in a newline, or it would run into the next one. The tile counts come from
// LightTiles, so the shader's arrays have the length that use uploads. On failure p.id stays 0,
// which callers read as "no program", and the locations are not looked up.
bool SceneRenderer::buildMeshProgram(MeshProgram& p, const char* defines, std::string& error) {
    const std::string head = std::string("#version 330 core\n") + defines +
                             "#define LIGHT_COLUMNS " + std::to_string(LightTiles::kColumns) + "\n#define LIGHT_ROWS " +
                             std::to_string(LightTiles::kRows) + "\n";
    // The local light helper goes into every fragment source, called or not. In a variant without
    // the light loop its uniforms are inactive, so their locations come back as -1.
    p.id = buildProgram((head + kSceneVS).c_str(), (head + kLocalLights + kSceneFS).c_str(), error);
    if (!p.id) return false;
    auto loc = [&](const char* n) { return gl::GetUniformLocation(p.id, n); };
    p.viewProj = loc("uViewProj");
    p.cameraPos = loc("uCameraPos");
    p.ambientSky = loc("uAmbientSky");
    p.ambientGround = loc("uAmbientGround");
    p.dirCount = loc("uDirCount");
    p.dirToLight = loc("uDirToLight");
    p.dirColor = loc("uDirColor");
    p.lightPos = loc("uLightPos");
    p.lightColor = loc("uLightColor");
    p.lightDir = loc("uLightDir");
    p.fogColor = loc("uFogColor");
    p.fogDensity = loc("uFogDensity");
    p.wet = loc("uWet");
    p.exposure = loc("uExposure");
    p.tex = loc("uTex");
    p.shadowMatrix = loc("uShadowMatrix");
    p.shadowOffset = loc("uShadowOffset");
    p.shadowMap = loc("uShadowMap");
    p.lightColumns = loc("uLightColumns");
    p.lightRows = loc("uLightRows");
    p.tileScale = loc("uTileScale");
    p.joints = loc("uJoints");
    p.material = loc("uMaterial");
    p.emissive = loc("uEmissive");
    p.normalMap = loc("uNormalMap");
    p.occlusion = loc("uOcclusion");
    p.emissiveMap = loc("uEmissiveMap");
    return true;
}

// Maps the features a material asks for to those this picture's programs carry. drawMeshRun uses
// it to choose a program and draw uses it to choose which images to upload, so both must go
// through here or images would be uploaded that nothing samples. Applying it twice changes nothing
// more. Example: on a software rasterizer, textured + occlusion + normal map becomes textured +
// vertex occlusion.
std::uint32_t SceneRenderer::effective(std::uint32_t features) const {
    if (fast_) features = (features | kFeatFast) & ~(kFeatShadow | kFeatNormalMap);
    if (software_) {
        // A software rasterizer pays for every lookup of every pixel: the
        // baked occlusion is read at the vertices and normal maps are left out.
        if (features & kFeatOcclusion) features = (features & ~kFeatOcclusion) | kFeatVertexAO;
        features &= ~kFeatNormalMap;
    }
    return features;
}

// Looks up or compiles the file-mesh program for a set of feature bits, which should already have
// passed through effective. The result may be null, and the caller then leaves the run out.
SceneRenderer::MeshProgram* SceneRenderer::meshProgram(std::uint32_t features) {
    auto it = meshPrograms_.find(features);
    // An entry whose id is 0 records a build that failed. Finding it returns null at once, so a
    // broken variant is not compiled again for each run that wants it.
    if (it != meshPrograms_.end()) return it->second.id ? &it->second : nullptr;
    // Built the first time a material needs it: a mesh's look is a handful
    // of these, and every feature it does not use costs its pixels nothing.
    static const std::pair<std::uint32_t, const char*> kDefines[] = {
        {kFeatFast, "#define FAST\n"},           {kFeatShadow, "#define SHADOW\n"},
        {kFeatLit, "#define LOCAL_LIGHTS\n"},    {kFeatTextured, "#define TEXTURED\n"},
        {kFeatNormalMap, "#define NORMAL_MAP\n"}, {kFeatOcclusion, "#define OCCLUSION\n"},
        {kFeatEmissive, "#define EMISSIVE_MAP\n"}, {kFeatSkinned, "#define SKINNED\n"},
        {kFeatMask, "#define ALPHA_MASK\n"},      {kFeatVertexAO, "#define VERTEX_AO\n"},
        {kFeatGlowAlpha, "#define GLOW_ALPHA\n"}};
    std::string defines = "#define MESH\n";
    for (const auto& [bit, text] : kDefines)
        if (features & bit) defines += text;
    // The tent filter is not part of the cache key. That is why setSoftwareRasterizer has to drop
    // the shadowed entries when the filter changes; otherwise the old filter would be found under
    // the same bits.
    if ((features & kFeatShadow) && tentFilter_) defines += "#define SHADOW_TENT\n";
    // The entry is made before the build, so that a failure is remembered too. The error text is
    // printed for the first failing variant and kept quiet for later ones through
    // meshProgramError_.
    MeshProgram& p = meshPrograms_[features];
    std::string error;
    if (!buildMeshProgram(p, defines.c_str(), error)) {
        if (!meshProgramError_) std::fprintf(stderr, "mesh program: %s\n", error.c_str());
        meshProgramError_ = true;
        p = {};
        return nullptr;
    }
    return &p;
}

// Builds, or rebuilds, the four shadowed programs for primitive shapes: untextured and textured,
// each without and with local lights. Their places, kShadowProgram + 0 or 1, must agree with the
// variant number that draw computes. tentFilter_ changes after all four have been built, so after
// a failure it still names the previous filter.
bool SceneRenderer::buildShadowPrograms(bool tent, std::string& error) {
    const std::string shadow = tent ? "#define SHADOW\n#define SHADOW_TENT\n" : "#define SHADOW\n";
    for (int i = 0; i < 2; ++i)
        for (int lit = 0; lit < 2; ++lit) {
            MeshProgram& p = programs_[0][kShadowProgram + i][lit];
            if (p.id) gl::DeleteProgram(p.id);
            p = {};
            const std::string defines = shadow + (i ? "#define TEXTURED\n" : "") + (lit ? kLit : "");
            if (!buildMeshProgram(p, defines.c_str(), error)) return false;
        }
    tentFilter_ = tent;
    return true;
}

// Switches between the settings for a graphics card and a software rasterizer. The filter is right
// when tentFilter_ is the opposite of software, so equal values mean a rebuild: with the tent on
// and software true, the shadowed programs are compiled again with a single lookup. Call it after
// init, which builds the tent variant whatever software_ says.
void SceneRenderer::setSoftwareRasterizer(bool software) {
    software_ = software;
    if (tentFilter_ != software) return;
    // The meshes' shadowed programs are built again with the new filter.
    for (auto it = meshPrograms_.begin(); it != meshPrograms_.end();) {
        // Programs without the shadow bit do not contain the filter and stay in the cache. The
        // erased ones are compiled again by meshProgram when a run next needs them.
        if (it->first & kFeatShadow) {
            if (it->second.id) gl::DeleteProgram(it->second.id);
            it = meshPrograms_.erase(it);
        } else {
            ++it;
        }
    }
    std::string error;
    // The target has to go as well as the flag being set: ensureShadowTarget returns true for an
    // existing target of the right size before it looks at shadowFailed_. With both done,
    // drawShadowMap returns false and no shadowed variant is chosen.
    if (!buildShadowPrograms(!software, error)) { // drawn without the map: blobs
        releaseShadowTarget();
        shadowFailed_ = true;
    }
}

// Builds what does not depend on the scene: programs, primitive meshes, the disc, samplers and a
// first shadow target. It stops at the first program that fails and returns false, with the
// message in error. File meshes and their programs are made later, by draw and meshProgram.
bool SceneRenderer::init(std::string& error) {
    static const char* kVariants[kShadowProgram] = {
        "", "#define TEXTURED\n", "#define BLOB\n"};
    // The shadowed variants exist in the full set only: the lighter picture
    // keeps the blob shadows.
    for (int set = 0; set < 2; ++set)
        for (int i = 0; i < kShadowProgram; ++i)
            for (int lit = 0; lit < 2; ++lit) {
                // The lit slot of the blob program stays empty, so draw has to ask for
                // kBlobProgram with lit false.
                if (lit && i == kBlobProgram) continue; // shadow discs take no light
                // The place in this table is the variant number: 0 untextured, 1 textured, then
                // the blob. draw computes 0 or 1 from whether a run has a texture, and use picks
                // set 1 for the lighter picture, so a reordering here must be made there too.
                const std::string defines = std::string(set == 1 ? "#define FAST\n" : "") + kVariants[i] + (lit ? kLit : "");
                if (!buildMeshProgram(programs_[set][i][lit], defines.c_str(), error)) return false;
            }
    if (!buildShadowPrograms(true, error)) return false;
    skyProgram_ = buildProgram(kSkyVS, kSkyFS, error);
    if (!skyProgram_) return false;
    rainProgram_ = buildProgram(kRainVS, kRainFS, error);
    if (!rainProgram_) return false;
    // Three depth programs cover the casters: plain, skinned and cut-out. There is no skinned
    // cut-out, and drawShadowMap tests for a skin first, so a skinned run casts the shadow of its
    // whole surface even if its material is masked.
    depthProgram_ = buildProgram(kDepthVS, kDepthFS, error);
    if (!depthProgram_) return false;
    depthViewProj_ = gl::GetUniformLocation(depthProgram_, "uViewProj");
    depthSkinnedProgram_ = buildProgram((std::string("#define SKINNED\n") + kDepthVS).c_str(), kDepthFS, error);
    if (!depthSkinnedProgram_) return false;
    depthSkinnedViewProj_ = gl::GetUniformLocation(depthSkinnedProgram_, "uViewProj");
    depthJoints_ = gl::GetUniformLocation(depthSkinnedProgram_, "uJoints");
    const std::string masked = std::string("#define ALPHA_MASK\n");
    depthMaskProgram_ = buildProgram((masked + kDepthVS).c_str(), (masked + kDepthFS).c_str(), error);
    if (!depthMaskProgram_) return false;
    depthMaskViewProj_ = gl::GetUniformLocation(depthMaskProgram_, "uViewProj");
    depthMaskCutoff_ = gl::GetUniformLocation(depthMaskProgram_, "uCutoff");
    // A uniform is set on the program in use, so the program is bound for this one call. The value
    // stays with the program, and the texture unit need not be set again when casters are drawn.
    gl::UseProgram(depthMaskProgram_);
    gl::Uniform1i(gl::GetUniformLocation(depthMaskProgram_, "uTex"), 0);
    gl::UseProgram(0);
    rain_ = {gl::GetUniformLocation(rainProgram_, "uTime"), gl::GetUniformLocation(rainProgram_, "uPixel"),
             gl::GetUniformLocation(rainProgram_, "uColor")};

    auto loc = [&](GLuint p, const char* n) { return gl::GetUniformLocation(p, n); };
    sky_ = {loc(skyProgram_, "uInvViewProj"), loc(skyProgram_, "uCameraPos"), loc(skyProgram_, "uZenith"),
            loc(skyProgram_, "uHorizon"), loc(skyProgram_, "uGround"), loc(skyProgram_, "uClouds"),
            loc(skyProgram_, "uCloudLight"), loc(skyProgram_, "uCloudMove")};

    // One buffer serves the instance data of all meshes, and draw refills it. The meshes below are
    // uploaded once and share one vertex layout.
    gl::GenBuffers(1, &instanceBuffer_);
    auto upload = [&](Mesh& mesh, const MeshData& data) {
        gl::GenVertexArrays(1, &mesh.vao);
        gl::BindVertexArray(mesh.vao);
        gl::GenBuffers(1, &mesh.vbo);
        gl::BindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                       data.vertices.data(), GL_STATIC_DRAW);
        gl::GenBuffers(1, &mesh.ibo);
        // The index buffer binding is recorded in the vertex array, so it has to be made while
        // mesh.vao is bound. The array buffer binding is not recorded by itself; it is captured by
        // the VertexAttribPointer calls that follow.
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
        // These are the per-instance attributes: four matrix columns, colour, emission, tiling and
        // light bits. A divisor of 1 moves them on once per instance instead of once per vertex.
        // They get no pointers here, since the start differs from run to run; bindInstances must
        // set them before a draw with this vertex array.
        for (GLuint a = 3; a <= 10; ++a) {
            gl::EnableVertexAttribArray(a);
            gl::VertexAttribDivisor(a, 1);
        }
        mesh.indexCount = static_cast<GLsizei>(data.indices.size());
        gl::BindVertexArray(0);
    };
    for (int s = 0; s < kShapeCount; ++s)
        for (int d = 0; d < 2; ++d) {
            const auto shape = static_cast<engine::MeshShape>(s);
            // A shape without a coarse form leaves its second slot with vao 0, and mesh() reads
            // that as a sign to return the fine one.
            if (d == 1 && !hasCoarseDetail(shape)) continue;
            upload(meshes_[s][d], buildMesh(shape, static_cast<MeshDetail>(d)));
        }
    upload(disc_, buildDisc(32));
    // The sky and the rain take their positions from the vertex number and have no attributes. The
    // core profile still needs a vertex array bound to draw, so both use this empty one.
    gl::GenVertexArrays(1, &skyVao_);
    // The 3D pass samples with repeat, so tiled roads and facades wrap;
    // the textures themselves stay clamped for sprites. The lighter picture
    // reads one mipmap level, not a blend of two.
    auto repeating = [](GLint minFilter) {
        // A sampler object overrides the texture's own wrap and filter settings while it is bound
        // to the unit. The same texture can therefore repeat in this pass and stay clamped
        // elsewhere, as long as draw unbinds the samplers at its end.
        GLuint sampler = 0;
        gl::GenSamplers(1, &sampler);
        gl::SamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
        gl::SamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
        gl::SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl::SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
        return sampler;
    };
    repeatSampler_ = repeating(GL_LINEAR_MIPMAP_LINEAR);
    fastSampler_ = repeating(GL_LINEAR_MIPMAP_NEAREST);
    // Made up front, so a driver that cannot draw depth alone keeps the blob
    // shadows from the start (shadowsAvailable).
    ensureShadowTarget(ShadowSettings{}.size);
    // The result of ensureShadowTarget is not part of init's own. Without a shadow target the
    // renderer still works, with shadowFailed_ set so that the target is not tried again.
    return true;
}

// Deletes the GL objects while the context is still current. Handles are set back to 0 and the
// mesh and program records emptied, so a second call does not delete the same names twice.
void SceneRenderer::release() {
    auto drop = [](Mesh& m) {
        if (m.vao) gl::DeleteVertexArrays(1, &m.vao);
        if (m.vbo) gl::DeleteBuffers(1, &m.vbo);
        if (m.ibo) gl::DeleteBuffers(1, &m.ibo);
        m = {};
    };
    for (auto& shape : meshes_)
        for (Mesh& m : shape) drop(m);
    drop(disc_);
    if (instanceBuffer_) gl::DeleteBuffers(1, &instanceBuffer_);
    if (skyVao_) gl::DeleteVertexArrays(1, &skyVao_);
    if (repeatSampler_) gl::DeleteSamplers(1, &repeatSampler_);
    if (fastSampler_) gl::DeleteSamplers(1, &fastSampler_);
    repeatSampler_ = fastSampler_ = 0;
    for (auto& set : programs_)
        for (auto& variant : set)
            for (MeshProgram& p : variant) {
                if (p.id) gl::DeleteProgram(p.id);
                p = {};
            }
    if (skyProgram_) gl::DeleteProgram(skyProgram_);
    if (rainProgram_) gl::DeleteProgram(rainProgram_);
    if (depthProgram_) gl::DeleteProgram(depthProgram_);
    if (depthSkinnedProgram_) gl::DeleteProgram(depthSkinnedProgram_);
    if (depthMaskProgram_) gl::DeleteProgram(depthMaskProgram_);
    depthMaskProgram_ = 0;
    for (auto& [features, p] : meshPrograms_)
        if (p.id) gl::DeleteProgram(p.id);
    meshPrograms_.clear();
    meshBuffers_.release();
    instanceBuffer_ = skyVao_ = skyProgram_ = rainProgram_ = depthProgram_ = depthSkinnedProgram_ = 0;
    releaseShadowTarget();
}

// Returns the mesh for a shape at the wanted detail. The coarse one is given when it was uploaded;
// otherwise the fine one stands in, so callers may ask for Coarse with any shape.
const SceneRenderer::Mesh& SceneRenderer::mesh(engine::MeshShape shape, MeshDetail detail) const {
    const auto s = static_cast<std::size_t>(shape);
    const Mesh& coarse = meshes_[s][1];
    return detail == MeshDetail::Coarse && coarse.vao ? coarse : meshes_[s][0];
}

void SceneRenderer::bindInstances(const Mesh& m, std::size_t first) { bindInstances(m.vao, first); }

// Points the instance attributes of a vertex array at the shared buffer, starting with instance
// number first. The offset goes into the pointers because the instanced draw call used here has no
// argument for a first instance. Example with 4-byte fields, where a DrawInstance takes 116 bytes:
// first = 2 gives base 232, matrix columns at 232, 248, 264 and 280, and the colour at 296.
void SceneRenderer::bindInstances(GLuint vao, std::size_t first) {
    gl::BindVertexArray(vao);
    // VertexAttribPointer captures whichever array buffer is bound when it is called, so this
    // binding must come before the pointers are set.
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const auto stride = static_cast<GLsizei>(sizeof(DrawInstance));
    const std::size_t base = first * sizeof(DrawInstance);
    for (GLuint i = 0; i < 4; ++i)
        gl::VertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<void*>(base + offsetof(DrawInstance, model) + i * 16));
    gl::VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(DrawInstance, color)));
    gl::VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(base + offsetof(DrawInstance, emission)));
    gl::VertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(DrawInstance, uv)));
    // The integer form keeps the light bits as they are. The plain form would hand the shader a
    // converted float, while iLights is declared uint.
    gl::VertexAttribIPointer(10, 1, GL_UNSIGNED_INT, stride, reinterpret_cast<void*>(base + offsetof(DrawInstance, lights)));
}

// first counts from the start of the shared buffer, not of the list a run came from. Blobs and
// casters therefore need the offset of their section added by the caller.
void SceneRenderer::drawInstances(const Mesh& mesh, std::size_t first, std::size_t count) {
    bindInstances(mesh, first);
    gl::DrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    ++gl::drawCalls;
}

// Tells whether a shape hides its own back faces, so that they can be culled. Plane and Quad can
// be seen from behind and are drawn with culling off; the fragment shader then turns the normal
// round by gl_FrontFacing. A new open shape has to be named here, or it would vanish from one
// side.
static bool closedShape(engine::MeshShape s) {
    return s != engine::MeshShape::Plane && s != engine::MeshShape::Quad;
}

// Packs the lights into flat arrays once per draw call, so that each program can upload them
// without working them out again. The limits of 2 and 8 are the array lengths in the shaders, and
// unused places stay zero. It reads the current viewport, so the caller must have set the
// picture's viewport before draw.
void SceneRenderer::FrameUniforms::fill(const RenderList& list) {
    *this = {};
    for (std::size_t i = 0; i < list.directional.size() && i < 2; ++i) {
        const auto& d = list.directional[i];
        // The list stores the way the light travels, while the shader takes the dot product with
        // the direction towards it. Hence the sign change and the unit length.
        const engine::Vec3 toLight = (d.direction * -1.0f).normalized();
        dirToLight[i * 3] = toLight.x, dirToLight[i * 3 + 1] = toLight.y, dirToLight[i * 3 + 2] = toLight.z;
        dirColor[i * 3] = d.color.x, dirColor[i * 3 + 1] = d.color.y, dirColor[i * 3 + 2] = d.color.z;
        dirCount = static_cast<GLint>(i + 1);
    }
    for (std::size_t i = 0; i < list.local.size() && i < 8; ++i) {
        const auto& l = list.local[i];
        const engine::Vec3 dir = l.direction.normalized();
        lp[i * 4] = l.position.x, lp[i * 4 + 1] = l.position.y, lp[i * 4 + 2] = l.position.z;
        // The inverse range lets the shader compare a squared distance with 1. Range 10 gives 0.1;
        // at 5 metres x2 is 0.25 and the falloff (1 - 0.25) squared, 0.5625. A range of zero or
        // less becomes a reach of a millionth of a metre instead of a division by zero.
        lp[i * 4 + 3] = l.range > 0 ? 1.0f / l.range : 1e6f;
        lc[i * 4] = l.color.x, lc[i * 4 + 1] = l.color.y, lc[i * 4 + 2] = l.color.z, lc[i * 4 + 3] = l.spot ? 1.0f : 0.0f;
        ld[i * 4] = dir.x, ld[i * 4 + 1] = dir.y, ld[i * 4 + 2] = dir.z, ld[i * 4 + 3] = l.cosHalfAngle;
    }
    GLint vp[4] = {0, 0, 1, 1};
    gl::GetIntegerv(GL_VIEWPORT, vp);
    // Tiles per pixel, so that gl_FragCoord times this value gives the tile's column and row. A
    // viewport of zero size counts as 1 to avoid dividing by zero.
    tileScale[0] = static_cast<float>(LightTiles::kColumns) / static_cast<float>(std::max(vp[2], 1));
    tileScale[1] = static_cast<float>(LightTiles::kRows) / static_cast<float>(std::max(vp[3], 1));
}

// Picks the program of a primitive run. The lighter set has the variants below kShadowProgram, so
// a shadowed variant comes from the full set even when fast_ is on.
void SceneRenderer::use(int variant, bool lit, const RenderList& list) {
    use(programs_[fast_ && variant < kShadowProgram ? 1 : 0][variant][lit ? 1 : 0], list);
}

// Binds a program and gives it the frame's uniforms on its first use in this draw call. Uniform
// values stay with their program, so later runs pay for the bind alone. Whatever differs from run
// to run (material, emission, joints) must be set by the caller after this, since the early return
// would skip it.
void SceneRenderer::use(MeshProgram& p, const RenderList& list) {
    gl::UseProgram(p.id);
    if (p.frame == frame_) return;
    p.frame = frame_;
    const FrameUniforms& f = frameUniforms_;
    // The uniforms are set without asking whether this variant has them: OpenGL ignores a call
    // with location -1, which is what a uniform compiled out has.
    gl::UniformMatrix4fv(p.viewProj, 1, GL_FALSE, list.viewProjection.m);
    gl::Uniform3f(p.cameraPos, list.cameraPosition.x, list.cameraPosition.y, list.cameraPosition.z);
    gl::Uniform3f(p.ambientSky, list.ambientSky.x, list.ambientSky.y, list.ambientSky.z);
    gl::Uniform3f(p.ambientGround, list.ambientGround.x, list.ambientGround.y, list.ambientGround.z);
    gl::Uniform1i(p.dirCount, f.dirCount);
    gl::Uniform3fv(p.dirToLight, 2, f.dirToLight);
    gl::Uniform3fv(p.dirColor, 2, f.dirColor);
    gl::Uniform4fv(p.lightPos, 8, f.lp);
    gl::Uniform4fv(p.lightColor, 8, f.lc);
    gl::Uniform4fv(p.lightDir, 8, f.ld);
    gl::Uniform3f(p.fogColor, list.fogColor.x, list.fogColor.y, list.fogColor.z);
    gl::Uniform1f(p.fogDensity, list.fogDensity);
    gl::Uniform1f(p.wet, list.rain);
    gl::Uniform1f(p.exposure, list.exposure);
    gl::Uniform1i(p.tex, 0);
    gl::Uniform1i(p.normalMap, kNormalUnit);
    gl::Uniform1i(p.occlusion, kOcclusionUnit);
    gl::Uniform1i(p.emissiveMap, kEmissiveUnit);
    gl::Uniform1uiv(p.lightColumns, LightTiles::kColumns, list.lightTiles.columns.data());
    gl::Uniform1uiv(p.lightRows, LightTiles::kRows, list.lightTiles.rows.data());
    gl::Uniform2f(p.tileScale, f.tileScale[0], f.tileScale[1]);
    // A valid sampler location marks a variant with SHADOW. In the matrix the scaling applies
    // first and then the shift, after the sun's own projection: a clip coordinate of -1 becomes
    // -0.5 + 0.5 = 0, and 1 becomes 1. Depth is mapped the same way, to match what the depth
    // texture stores.
    if (p.shadowMap >= 0) {
        // Clip space -1..1 to the map's 0..1.
        const Mat4 m = Mat4::translation({0.5f, 0.5f, 0.5f}) * Mat4::scaling({0.5f, 0.5f, 0.5f}) *
                       list.shadow.viewProjection;
        gl::UniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, m.m);
        // x moves the lookup one map texel off the surface, measured in the world. y is half a
        // texel in the map's 0..1 coordinates, for the tent filter: a map of 2048 gives 0.5 /
        // 2048, about 0.00024.
        gl::Uniform2f(p.shadowOffset, list.shadow.texel * 1.0f, 0.5f / static_cast<float>(std::max(list.shadow.size, 1)));
        gl::Uniform1i(p.shadowMap, 1);
    }
}

// Makes sure a depth-only framebuffer of the given size exists, and returns whether it can be
// drawn to. The same size again costs nothing; a new size replaces the old target. Once a creation
// has failed, later calls that would need a new target return false without trying. The
// framebuffer that was bound is bound again on return.
bool SceneRenderer::ensureShadowTarget(int size) {
    if (shadowFbo_ && shadowSize_ == size) return true;
    if (shadowFailed_) return false;
    releaseShadowTarget();
    shadowTex_ = newTargetTexture(GL_DEPTH_COMPONENT24, size, size, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT);
    // With compare mode on, a sampler2DShadow lookup returns the result of the comparison instead
    // of the depth: lit where the tested depth is at most the stored one. These calls act on the
    // bound texture and so rely on newTargetTexture leaving its texture bound.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl::BindTexture(GL_TEXTURE_2D, 0);
    GLint previous = 0;
    gl::GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    gl::GenFramebuffers(1, &shadowFbo_);
    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    // The framebuffer has no colour attachment, so its draw and read buffers are switched off;
    // otherwise the completeness check can fail. Both settings belong to this framebuffer object
    // and leave the others as they were.
    const GLenum none = GL_NONE;
    gl::DrawBuffers(1, &none);
    gl::ReadBuffer(GL_NONE);
    const bool ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl::BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!ok) {
        // Drawn without: shadowsAvailable() tells the caller to keep the blobs.
        releaseShadowTarget();
        shadowFailed_ = true;
        return false;
    }
    shadowSize_ = size;
    return true;
}

void SceneRenderer::releaseShadowTarget() {
    if (shadowFbo_) gl::DeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) gl::DeleteTextures(1, &shadowTex_);
    shadowFbo_ = shadowTex_ = 0;
    shadowSize_ = 0;
}

// Draws the casters' depth from the sun and returns whether the map can be sampled this frame. On
// false nothing was drawn, and draw uses the unshadowed variants. firstCaster is where the casters
// begin in the shared buffer, so they must be uploaded before. The framebuffer and viewport are
// put back, because draw goes on with the picture itself.
bool SceneRenderer::drawShadowMap(const RenderList& list, std::size_t firstCaster, TextureCache& textures) {
    if (!list.shadow.valid || !ensureShadowTarget(list.shadow.size)) return false;
    GLint previous = 0, vp[4] = {0, 0, 1, 1};
    gl::GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    gl::GetIntegerv(GL_VIEWPORT, vp);
    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl::Viewport(0, 0, shadowSize_, shadowSize_);
    // The clear happens even without casters: the map then holds the far depth throughout and the
    // scene is lit, with no shadows left over from an earlier frame. It needs depth writes on,
    // which draw has set.
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    if (!list.casterRuns.empty()) {
        // Only the faces turned away from the sun go in (every caster is a
        // closed shape), pushed back a little more where they slope: a lit
        // face is then never behind its own depth.
        gl::Enable(GL_CULL_FACE);
        gl::CullFace(GL_FRONT);
        gl::Enable(GL_POLYGON_OFFSET_FILL);
        gl::PolygonOffset(0.6f, 1.0f);
        gl::UseProgram(depthProgram_);
        gl::UniformMatrix4fv(depthViewProj_, 1, GL_FALSE, list.shadow.viewProjection.m);
        bool culling = true;
        GLuint program = depthProgram_;
        // Changes the depth program when the next caster needs another one. The plain program
        // received its matrix above, so the matrix is sent again for the skinned and cut-out
        // programs alone.
        auto useDepth = [&](GLuint want, GLint viewProj) {
            if (want == program) return;
            gl::UseProgram(want);
            if (want != depthProgram_) gl::UniformMatrix4fv(viewProj, 1, GL_FALSE, list.shadow.viewProjection.m);
            program = want;
        };
        for (const DrawRun& r : list.casterRuns) {
            if (!r.mesh) {
                useDepth(depthProgram_, depthViewProj_);
                if (!culling) gl::Enable(GL_CULL_FACE), culling = true;
                drawInstances(mesh(r.shape, r.detail), firstCaster + r.first, r.count);
                continue;
            }
            const mesh::SubMesh* sm = r.part();
            const mesh::Material* m = r.material();
            const MeshBuffers::Gpu* g = meshBuffers_.get(r.mesh, instanceBuffer_, software_);
            // A run whose sub-mesh, material or GPU buffers are lacking is skipped, and so is one
            // whose index range ends past the mesh's indices: start 90 with 30 indices needs at
            // least 120. Without this test the draw would read outside the index buffer.
            if (!sm || !m || !g || std::size_t{sm->firstIndex} + sm->indexCount > r.mesh->indices.size()) continue;
            // A mesh that shows both sides of its faces may be open: all of them go in.
            const bool wantCull = !m->doubleSided;
            if (wantCull != culling) (wantCull ? gl::Enable : gl::Disable)(GL_CULL_FACE), culling = wantCull;
            if (r.skin >= 0) {
                useDepth(depthSkinnedProgram_, depthSkinnedViewProj_);
                // When the pose cannot be set the run casts nothing. program and culling already
                // describe the GL state at this point, so the next run continues correctly.
                if (!setJoints(depthJoints_, r, list)) continue;
            } else if (m->alphaMode == mesh::AlphaMode::Mask && m->baseColor) {
                useDepth(depthMaskProgram_, depthMaskViewProj_);
                gl::Uniform1f(depthMaskCutoff_, m->alphaCutoff);
                gl::BindTexture(GL_TEXTURE_2D, textures.get(m->baseColor.image));
            } else {
                useDepth(depthProgram_, depthViewProj_);
            }
            bindInstances(g->vao, firstCaster + r.first);
            // A negative scale reverses the winding, and culling would keep the wrong faces. The
            // clockwise rule is restored right after the draw, because the runs that follow count
            // on it.
            if (r.mirrored) gl::FrontFace(GL_CCW);
            gl::DrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sm->indexCount), GL_UNSIGNED_INT,
                                      reinterpret_cast<void*>(std::size_t{sm->firstIndex} * sizeof(std::uint32_t)),
                                      static_cast<GLsizei>(r.count));
            if (r.mirrored) gl::FrontFace(GL_CW);
            ++gl::drawCalls;
        }
        // Culling is left on and back faces are culled again, the state the colour pass starts
        // from. The depth program stays bound; draw begins with no current variant, so its first
        // run binds its own.
        if (!culling) gl::Enable(GL_CULL_FACE);
        gl::Disable(GL_POLYGON_OFFSET_FILL);
        gl::CullFace(GL_BACK);
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    gl::Viewport(vp[0], vp[1], vp[2], vp[3]);
    return true;
}

// Draws the streaks straight onto the picture, without a depth test. It relies on draw for
// blending and for depth writes being off. It comes last because it switches culling off without
// telling draw's culling flag.
void SceneRenderer::drawRain(const RenderList& list) {
    GLint vp[4] = {0, 0, 1, 1};
    gl::GetIntegerv(GL_VIEWPORT, vp);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::UseProgram(rainProgram_);
    // The time wraps at 1000 seconds before it becomes a float. A large game time would otherwise
    // lose its fraction, and the streaks would move in jerks.
    gl::Uniform1f(rain_.time, static_cast<float>(std::fmod(list.time, 1000.0)));
    gl::Uniform2f(rain_.pixel, 2.0f / static_cast<float>(std::max(vp[2], 1)), 2.0f / static_cast<float>(std::max(vp[3], 1)));
    // Lit by the sky: pale in a grey storm, dim at night, flashing with it.
    const engine::Vec3 c = engine::lerp(list.sky.horizon, engine::Vec3{1, 1, 1}, 0.45f);
    gl::Uniform4f(rain_.color, c.x, c.y, c.z, 0.35f);
    gl::BindVertexArray(skyVao_);
    // The number of streaks follows the rain: 0.5 gives 350 of them, and values outside 0..1 are
    // clamped. Each streak is one instance of six vertices, two triangles built in the shader.
    const auto streaks = static_cast<GLsizei>(std::lround(700.0f * std::clamp(list.rain, 0.0f, 1.0f)));
    gl::DrawArraysInstanced(GL_TRIANGLES, 0, 6, streaks);
    ++gl::drawCalls;
    gl::Enable(GL_DEPTH_TEST);
}

// Uploads one renderer's joint matrices to the skinned program in use. r.skin counts joints and
// must not be negative; a joint takes 12 floats, or three vec4 uniforms. Example: skin 5 with 20
// joints starts at float 60, needs 300 floats in skinRows and sends 60 vectors. It returns false
// for a mesh without a skeleton, too many joints or rows that run past the end, and the caller
// skips the run.
bool SceneRenderer::setJoints(GLint location, const DrawRun& r, const RenderList& list) {
    const std::size_t joints = r.mesh && r.mesh->skeleton ? r.mesh->skeleton->joints.size() : 0;
    const std::size_t first = static_cast<std::size_t>(r.skin) * 12;
    if (joints == 0 || joints > static_cast<std::size_t>(mesh::kMaxJoints) || first + joints * 12 > list.skinRows.size())
        return false;
    gl::Uniform4fv(location, static_cast<GLsizei>(joints * 3), list.skinRows.data() + first);
    return true;
}

// Draws one sub-mesh of a file mesh with its material. It gathers feature bits from the material,
// the run and the picture, fetches the program for them, sets the per-run uniforms and textures,
// then draws. culling is draw's own flag, passed by reference so that both paths share one record
// of the GL state. r.mesh must not be null.
void SceneRenderer::drawMeshRun(const DrawRun& r, const RenderList& list, TextureCache& textures, bool shadowed,
                                bool& culling) {
    const mesh::SubMesh* sm = r.part();
    const mesh::Material* m = r.material();
    if (!sm || !m || std::size_t{sm->firstIndex} + sm->indexCount > r.mesh->indices.size()) return;
    const MeshBuffers::Gpu* g = meshBuffers_.get(r.mesh, instanceBuffer_, software_);
    if (!g) return;
    std::uint32_t f = 0;
    if (shadowed) f |= kFeatShadow;
    if (r.lit) f |= kFeatLit;
    if (m->baseColor) f |= kFeatTextured;
    // A normal map needs tangents to give its directions a meaning. A mesh uploaded without them
    // falls back to its plain normals.
    if (m->normal && g->tangents) f |= kFeatNormalMap;
    if (m->occlusion && m->occlusionStrength > 0) f |= kFeatOcclusion;
    // By day a "_Night" material's emission texture is not read at all.
    if (m->emissive && r.emission > 0) f |= kFeatEmissive;
    if (r.skin >= 0) f |= kFeatSkinned;
    if (m->alphaMode == mesh::AlphaMode::Mask) f |= kFeatMask;
    f = effective(f);
    // A software rasterizer reads an emission texture that lines up with the
    // base colour from the base colour's alpha (folded in at upload).
    const std::size_t mi = static_cast<std::size_t>(sm->material);
    // The folded image exists for some materials only, so both the index and the image are
    // checked. Where it is null the material keeps its separate base colour and emission textures.
    const GlowBase* glow = software_ && mi < g->glow.size() && g->glow[mi].image ? &g->glow[mi] : nullptr;
    engine::Vec3 tint{1, 1, 1};
    if (glow) {
        // The folded image is sampled as the base texture, so the program must be a textured one
        // even when the material has no base colour image. With emission showing, the separate
        // lookup is exchanged for the one in the alpha; with none showing, neither emission bit is
        // set.
        f |= kFeatTextured;
        if (f & kFeatEmissive) f = (f & ~kFeatEmissive) | kFeatGlowAlpha;
        tint = glow->tint;
    }
    MeshProgram* p = meshProgram(f);
    if (!p) return;
    use(*p, list);
    // Double-sided and see-through surfaces keep their back faces. The GL call is made when the
    // need changes, which saves state changes between runs of the same kind.
    const bool wantCull = !m->doubleSided && !r.transparent;
    if (wantCull != culling) {
        (wantCull ? gl::Enable : gl::Disable)(GL_CULL_FACE);
        culling = wantCull;
    }
    // The joints are set after use, since uniforms go to the bound program. Without a usable pose
    // the run is left out instead of being drawn with the joints of the run before.
    if ((f & kFeatSkinned) && !setJoints(p->joints, r, list)) return;
    // The material's values are set for each run, because two runs may share a program and differ
    // here. x is the metalness, y the alpha cutoff and z the strength of the baked occlusion; x
    // and z are clamped because the shader uses them as mixing weights.
    gl::Uniform4f(p->material, std::clamp(m->metallic, 0.0f, 1.0f), m->alphaCutoff,
                  std::clamp(m->occlusionStrength, 0.0f, 1.0f), 0);
    const engine::Vec3 e = m->emissiveFactor * r.emission;
    gl::Uniform3f(p->emissive, e.x * tint.x, e.y * tint.y, e.z * tint.z);
    auto bind = [&](GLint unit, const mesh::TextureSlot& slot) {
        gl::ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        gl::BindTexture(GL_TEXTURE_2D, textures.get(slot.image));
    };
    if (f & kFeatNormalMap) bind(kNormalUnit, m->normal);
    if (f & kFeatOcclusion) bind(kOcclusionUnit, m->occlusion);
    if (f & kFeatEmissive) bind(kEmissiveUnit, m->emissive);
    // The base colour is bound last on purpose: it leaves texture unit 0 active, and draw binds
    // the textures of primitive runs without choosing a unit. For the same reason this branch runs
    // even when the material has no base colour image.
    if (glow) {
        gl::ActiveTexture(GL_TEXTURE0);
        gl::BindTexture(GL_TEXTURE_2D, textures.get(glow->image));
    } else {
        bind(0, m->baseColor);
    }
    // A software rasterizer reads one mipmap level per lookup of a mesh's textures.
    const bool nearestLevel = software_ && !fast_;
    // The one-level sampler is put on unit 0 for this draw and the usual one put back after it,
    // since primitive runs sample through the same unit. The lighter picture has the one-level
    // sampler bound already.
    if (nearestLevel) gl::BindSampler(0, fastSampler_);
    bindInstances(g->vao, r.first);
    if (r.mirrored) gl::FrontFace(GL_CCW); // a negative scale turns the winding round
    gl::DrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sm->indexCount), GL_UNSIGNED_INT,
                              reinterpret_cast<void*>(std::size_t{sm->firstIndex} * sizeof(std::uint32_t)),
                              static_cast<GLsizei>(r.count));
    if (r.mirrored) gl::FrontFace(GL_CW);
    if (nearestLevel) gl::BindSampler(0, repeatSampler_);
    ++gl::drawCalls;
}

// Draws the list into the framebuffer and viewport the caller has bound. It does not clear them,
// and without a camera it returns before touching anything. drawSky = false leaves out the rain as
// well as the sky.
void SceneRenderer::draw(const RenderList& list, TextureCache& textures, bool drawSky) {
    if (!list.hasCamera) return;
    ++frame_; // every program takes this call's uniforms on first use
    frameUniforms_.fill(list);
    // Meshes and their images are uploaded the first frame they are in the
    // scene, in view or not, so none stalls the frame it comes into view.
    // Only the images the programs of this picture sample go up: a software
    // rasterizer reads no normal maps, reads the occlusion at the vertices
    // and a folded emission from its base colour's alpha. An image left out
    // is uploaded on the first draw that samples it (a change of quality).
    std::vector<const mesh::MeshAsset*>& uploaded = uploadedScratch_;
    for (const auto& m : list.meshes) {
        // Whether the mesh is new must be asked before get, which uploads it. Meshes known from
        // earlier frames skip the work below.
        const bool fresh = !meshBuffers_.has(m);
        const MeshBuffers::Gpu* g = meshBuffers_.get(m, instanceBuffer_, software_);
        if (!fresh || !g) continue;
        const bool normalMaps = (effective(kFeatNormalMap) & kFeatNormalMap) && g->tangents;
        const bool occlusion = effective(kFeatOcclusion) & kFeatOcclusion;
        for (std::size_t i = 0; i < m->materials.size(); ++i) {
            const mesh::Material& mat = m->materials[i];
            if (i < g->glow.size() && g->glow[i].image) {
                // Its pixels are needed by nothing else once on the GPU.
                engine::Texture& glow = *g->glow[i].image;
                textures.get(g->glow[i].image);
                // This comes after textures.get, which needs the pixels for the upload. Swapping
                // with an empty vector gives the memory back, where clear() would keep the
                // capacity.
                std::vector<std::uint8_t>().swap(glow.rgba);
            } else {
                if (mat.baseColor) textures.get(mat.baseColor.image);
                if (mat.emissive) textures.get(mat.emissive.image);
            }
            if (mat.normal && normalMaps) textures.get(mat.normal.image);
            if (mat.occlusion && occlusion) textures.get(mat.occlusion.image);
        }
        // Plain pointers are enough here: the list's shared pointers keep the meshes alive during
        // this call. The pixels are released in a second pass, because two new meshes may share an
        // image and the second would find it empty.
        uploaded.push_back(m.get());
    }
    // Then the pixels of the images decoded from files go (after every mesh
    // new this frame, which often share them): what is on the GPU needs them
    // no more, and what is not is decoded again when it is first sampled.
    for (const mesh::MeshAsset* m : uploaded)
        for (const mesh::Material& mat : m->materials)
            for (const mesh::TextureSlot* slot : {&mat.baseColor, &mat.normal, &mat.occlusion, &mat.emissive})
                if (slot->image) slot->image->releasePixels();
    // Emptied before the call ends, so no pointer outlives the list. The vector keeps its memory
    // for the next frame with new meshes.
    uploaded.clear();
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::DepthMask(GL_TRUE);
    gl::BindSampler(0, fast_ ? fastSampler_ : repeatSampler_);
    for (GLuint unit : {GLuint(kNormalUnit), GLuint(kOcclusionUnit), GLuint(kEmissiveUnit)})
        gl::BindSampler(unit, fast_ || software_ ? fastSampler_ : repeatSampler_);
    gl::ActiveTexture(GL_TEXTURE0);

    // One upload of every instance, blobs after the meshes, shadow casters last.
    const std::size_t firstCaster = list.instances.size() + list.blobs.size();
    // The sections follow one another in the buffer. With 100 instances, 4 blobs and 30 casters,
    // the blobs start at 100 and the casters at 104, so a caster run with first = 10 is read from
    // 114.
    const std::size_t total = firstCaster + list.casters.size();
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Passing no data asks for fresh storage of the full size. The driver can then hand out new
    // memory instead of waiting for draws that still read the last contents; the three sections
    // are written into it below.
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * sizeof(DrawInstance)), nullptr, GL_STREAM_DRAW);
    if (!list.instances.empty())
        gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(list.instances.size() * sizeof(DrawInstance)),
                          list.instances.data());
    if (!list.blobs.empty())
        gl::BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(list.instances.size() * sizeof(DrawInstance)),
                          static_cast<GLsizeiptr>(list.blobs.size() * sizeof(DrawInstance)), list.blobs.data());
    if (!list.casters.empty())
        gl::BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(firstCaster * sizeof(DrawInstance)),
                          static_cast<GLsizeiptr>(list.casters.size() * sizeof(DrawInstance)), list.casters.data());

    // Eye space mirrors the world (the eye looks along its own +z), so the
    // meshes' outside faces wind clockwise on screen; the sun's view too.
    gl::FrontFace(GL_CW);
    // The map is drawn after the upload, which holds its casters, and before the first run that
    // samples it. Its result decides the variants of the whole picture, for primitives and file
    // meshes alike.
    const bool shadowed = drawShadowMap(list, firstCaster, textures);
    if (shadowed) {
        gl::ActiveTexture(GL_TEXTURE1);
        gl::BindTexture(GL_TEXTURE_2D, shadowTex_);
        gl::ActiveTexture(GL_TEXTURE0);
    }

    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    bool culling = true;
    // current is the primitive variant now bound, -1 when unknown. Code that binds another program
    // has to reset it, as the file-mesh path and the sky do; otherwise the next primitive run
    // would be drawn with that other program.
    int current = -1;
    bool currentLit = false;
    gl::Disable(GL_BLEND);
    auto drawRun = [&](const DrawRun& r) {
        if (r.mesh) {
            drawMeshRun(r, list, textures, shadowed, culling);
            current = -1;
            return;
        }
        const bool wantCull = closedShape(r.shape) && !r.transparent;
        if (wantCull != culling) {
            (wantCull ? gl::Enable : gl::Disable)(GL_CULL_FACE);
            culling = wantCull;
        }
        const int variant = (r.texture ? 1 : 0) + (shadowed ? kShadowProgram : 0);
        if (variant != current || r.lit != currentLit) {
            use(variant, r.lit, list);
            current = variant;
            currentLit = r.lit;
        }
        if (r.texture) gl::BindTexture(GL_TEXTURE_2D, textures.get(r.texture));
        drawInstances(mesh(r.shape, r.detail), r.first, r.count);
    };
    std::size_t i = 0;
    // The loop stops at the first see-through run and leaves i there for the second loop. This
    // depends on the list holding its opaque runs first: an opaque run after a see-through one
    // would be drawn late and without depth writes.
    for (; i < list.runs.size() && !list.runs[i].transparent; ++i) drawRun(list.runs[i]);

    if (drawSky) {
        Mat4 inv;
        // The sky needs the inverse to find its view rays. If the matrix cannot be inverted the
        // sky is skipped and the rest of the frame goes on.
        if (list.viewProjection.inverse(inv)) {
            gl::DepthMask(GL_FALSE);
            gl::Disable(GL_CULL_FACE); // its triangle winds the other way round
            culling = false;
            gl::UseProgram(skyProgram_);
            current = -1;
            gl::UniformMatrix4fv(sky_.invViewProj, 1, GL_FALSE, inv.m);
            gl::Uniform3f(sky_.cameraPos, list.cameraPosition.x, list.cameraPosition.y, list.cameraPosition.z);
            gl::Uniform3f(sky_.zenith, list.sky.zenith.x, list.sky.zenith.y, list.sky.zenith.z);
            gl::Uniform3f(sky_.horizon, list.sky.horizon.x, list.sky.horizon.y, list.sky.horizon.z);
            gl::Uniform3f(sky_.ground, list.sky.ground.x, list.sky.ground.y, list.sky.ground.z);
            const engine::Vec3 cl = list.sky.cloudLight;
            gl::Uniform4f(sky_.cloudLight, cl.x, cl.y, cl.z, list.sky.clouds ? 1.0f : 0.0f);
            // The drift goes round once in 250 seconds: at 300 seconds it is 1.2, which wraps to
            // 0.2. The jump from 1 to 0 does not show, since the sampler on unit 0 repeats the
            // cloud texture.
            gl::Uniform2f(sky_.cloudMove, list.sky.cloudCover, static_cast<float>(std::fmod(list.time * 0.004, 1.0)));
            gl::Uniform1i(sky_.clouds, 0);
            if (list.sky.clouds) gl::BindTexture(GL_TEXTURE_2D, textures.get(list.sky.clouds));
            gl::BindVertexArray(skyVao_);
            gl::DrawArrays(GL_TRIANGLES, 0, 3);
            ++gl::drawCalls;
            gl::DepthMask(GL_TRUE);
        }
    }

    gl::Enable(GL_BLEND);
    // Alpha gets factors of its own so that an opaque target stays opaque. A surface of alpha 0.5
    // over alpha 1 gives 0.5 + 0.5 = 1; with the colour's factors it would be 0.25 + 0.5 = 0.75.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // See-through surfaces are still tested against the opaque depth but do not write their own,
    // so one cannot hide another drawn after it.
    gl::DepthMask(GL_FALSE);
    // Shadows lie on what was drawn so far, before anything see-through.
    if (!list.blobs.empty()) {
        // The discs are flat and drawn with both sides. Their data begins right after the mesh
        // instances in the shared buffer, hence the offset, and current is updated so that the
        // next run binds its own program again.
        gl::Disable(GL_CULL_FACE);
        culling = false;
        use(kBlobProgram, false, list);
        current = kBlobProgram;
        drawInstances(disc_, list.instances.size(), list.blobs.size());
    }
    for (; i < list.runs.size(); ++i) drawRun(list.runs[i]);
    if (drawSky && list.rain > 0) drawRain(list);
    // Depth writes go back on because a later depth clear by the caller would have no effect
    // without them. The samplers are unbound so that textures drawn after this pass follow their
    // own wrap and filter settings.
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
    gl::Disable(GL_CULL_FACE);
    gl::BindVertexArray(0);
    for (GLuint unit : {0u, GLuint(kNormalUnit), GLuint(kOcclusionUnit), GLuint(kEmissiveUnit)}) gl::BindSampler(unit, 0);
    // The shadow texture is taken off its unit, so that it is not still bound for sampling when
    // the next frame renders into it.
    if (shadowed) {
        gl::ActiveTexture(GL_TEXTURE1);
        gl::BindTexture(GL_TEXTURE_2D, 0);
        gl::ActiveTexture(GL_TEXTURE0);
    }
}

} // namespace backend
