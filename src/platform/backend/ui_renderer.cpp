/*
 * Turns rectangles, shapes, text and laid-out interface elements into coloured triangles, and
 * draws them with OpenGL in the order they were asked for. The drawing methods put their corners
 * through transform_ on the CPU and hand the vertices to push, which gathers them in batch_ until
 * the texture changes; flush then sends the batch. Drawing belongs between begin, which sets the
 * GL state, and end, which sends the last batch and drops stale text. Text is rasterized once per
 * combination of string, size, wrap, alignment and weight, and kept as a white texture that the
 * vertex colour tints. init must have succeeded first, and release needs the same GL context to be
 * current.
 */
#include "platform/backend/ui_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>

#include "platform/backend/text_markup.h"
#include "platform/engine/log.h"

namespace backend {

using engine::Color;
using engine::Vec2;

namespace {

// Positions arrive in window pixels with the origin at the lower left, and are mapped to -1..1.
// With uSize 800 x 600, (0, 0) becomes (-1, -1), (400, 300) the middle and (800, 600) becomes (1,
// 1).
const char* kUiVS = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uSize;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = vec4(aPos / uSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// v runs upwards in the vertices, while the text pixels are uploaded with their top row first. The
// flip makes v = 1, the upper edge of a quad, read the first row.
const char* kUiFS = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vec2(vUV.x, 1.0 - vUV.y)) * vColor;
}
)";

// Plain fills (panels, pads, the wheel) need no texture lookup: on a
// software rasterizer that is most of the interface's cost per pixel.
const char* kSolidFS = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

} // namespace

// Gives the paths of the regular and the bold face from the first directory that holds the regular
// one. A missing bold face is replaced by the regular, so bold text still shows; without any
// regular face both paths are empty, which font() takes as "no text". The error_code overloads
// keep an unreadable directory from throwing.
std::pair<std::string, std::string> findFonts() {
    const char* dirs[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/local/share/fonts"};
    for (const char* d : dirs) {
        std::error_code ec;
        const std::filesystem::path regular = std::filesystem::path(d) / "DejaVuSans.ttf";
        const std::filesystem::path bold = std::filesystem::path(d) / "DejaVuSans-Bold.ttf";
        if (std::filesystem::is_regular_file(regular, ec))
            return {regular.string(), std::filesystem::is_regular_file(bold, ec) ? bold.string() : regular.string()};
    }
    return {};
}

// A shader that does not build makes this fail with `error` filled in. A missing font or font
// library is only logged and the result is still true: shapes and images draw without text.
bool UiRenderer::init(std::string& error) {
    program_ = buildProgram(kUiVS, kUiFS, error);
    if (!program_) return false;
    uSize_ = gl::GetUniformLocation(program_, "uSize");
    uTex_ = gl::GetUniformLocation(program_, "uTex");
    solidProgram_ = buildProgram(kUiVS, kSolidFS, error);
    if (!solidProgram_) return false;
    uSolidSize_ = gl::GetUniformLocation(solidProgram_, "uSize");
    gl::GenVertexArrays(1, &vao_);
    // The vertex array records the layout below together with vbo_, which has to be bound when the
    // attribute pointers are set. Drawing then needs just this one object bound, which begin does.
    gl::BindVertexArray(vao_);
    gl::GenBuffers(1, &vbo_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, x)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, u)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, r)));
    gl::BindVertexArray(0);
    const std::uint8_t px[4] = {255, 255, 255, 255};
    // One white texel that stands for "no texture". Fills carry its id, so they batch together,
    // and flush recognises the id and picks the solid program.
    white_ = uploadTexture(px, 1, 1, false);

    if (!TTF_WasInit() && TTF_Init() != 0) {
        engine::log().warning(std::string("Window: text is not drawn, the font library failed: ") + TTF_GetError());
    } else {
        auto [regular, bold] = findFonts();
        fontPath_[0] = regular;
        fontPath_[1] = bold;
        if (regular.empty())
            engine::log().warning("Window: no DejaVu font found (package fonts-dejavu-core); text is not drawn");
    }
    return true;
}

// The fonts are closed before TTF_Quit, since the library must still be running for that. The GL
// ids are zeroed at the end, so the checks above skip them if this runs again.
void UiRenderer::release() {
    for (auto& [k, t] : texts_) gl::DeleteTextures(1, &t.id);
    texts_.clear();
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
    fonts_.clear();
    if (TTF_WasInit()) TTF_Quit();
    if (white_) gl::DeleteTextures(1, &white_);
    if (vbo_) gl::DeleteBuffers(1, &vbo_);
    if (vao_) gl::DeleteVertexArrays(1, &vao_);
    if (program_) gl::DeleteProgram(program_);
    if (solidProgram_) gl::DeleteProgram(solidProgram_);
    white_ = vbo_ = vao_ = program_ = solidProgram_ = 0;
}

// `size` is the window in pixels, the space that vertices are in once transformed. The transform
// goes back to identity here, so one set in the last frame does not carry over.
void UiRenderer::begin(Vec2 size) {
    size_ = size;
    transform_ = {};
    drawCalls_ = 0;
    ++frame_;
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    // Colour is blended by the source's alpha, but alpha itself is added with factor ONE, so the
    // target's alpha gathers coverage. Half-transparent over opaque gives 0.5 + 1 * 0.5 = 1; with
    // one shared factor it would give 0.75 and leave the target partly see-through.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Uniforms belong to a program, so both get the size now and flush can switch between them
    // freely. The textured one is bound last, and solidBound_ = false records that.
    gl::UseProgram(solidProgram_);
    gl::Uniform2f(uSolidSize_, size.x, size.y);
    gl::UseProgram(program_);
    gl::Uniform2f(uSize_, size.x, size.y);
    gl::Uniform1i(uTex_, 0);
    solidBound_ = false;
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindVertexArray(vao_);
}

// The flush has to come first, while the vertex array is bound and blending is on.
void UiRenderer::end() {
    flush();
    gl::BindVertexArray(0);
    gl::Disable(GL_BLEND);
    // Texts not drawn for a few seconds give their textures back.
    for (auto it = texts_.begin(); it != texts_.end();) {
        // Counted in frames, not seconds: a text last used in frame 100 goes at the end of frame
        // 401, about five seconds at 60 frames a second. One shown again later is simply
        // rasterized anew.
        if (frame_ - it->second.lastUsed > 300) {
            gl::DeleteTextures(1, &it->second.id);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

// A change of texture sends what is waiting before the new vertices are added, so later shapes
// still cover earlier ones. Ten fills in a row cost one draw call; a fill, a text and another fill
// cost three.
void UiRenderer::push(const UiVertex* v, std::size_t n, GLuint texture) {
    if (texture != batchTexture_ && !batch_.empty()) flush();
    batchTexture_ = texture;
    batch_.insert(batch_.end(), v, v + n);
}

// Sends the batch as one draw call and empties it; with nothing waiting it does nothing.
void UiRenderer::flush() {
    if (batch_.empty()) return;
    // Sampling the white texel would multiply the colour by 1, so the program without a lookup
    // gives the same picture. The program is switched only when this differs from the one bound.
    const bool solid = !batchTexture_ || batchTexture_ == white_;
    if (solid != solidBound_) {
        gl::UseProgram(solid ? solidProgram_ : program_);
        solidBound_ = solid;
    }
    gl::BindTexture(GL_TEXTURE_2D, batchTexture_ ? batchTexture_ : white_);
    // The array buffer binding is not part of the vertex array's state, so it is set again before
    // the upload.
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(UiVertex)), batch_.data(),
                   GL_STREAM_DRAW);
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
    ++drawCalls_;
    ++gl::drawCalls;
    batch_.clear();
}

// Corners go around the shape, with uv in the same order; the quad is split along the diagonal
// from corner 0 to corner 2. The transform is applied here, not in the shader, so shapes under
// different transforms can share a batch.
void UiRenderer::quad(const Vec2 corners[4], const float uv[4][2], Color c, GLuint texture) {
    UiVertex v[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = transform_.apply(corners[i]);
        v[i] = {p.x, p.y, uv[i][0], uv[i][1], c.r, c.g, c.b, c.a};
    }
    const UiVertex tri[6] = {v[0], v[1], v[2], v[0], v[2], v[3]};
    push(tri, 6, texture ? texture : white_);
}

void UiRenderer::rect(const engine::Rect& r, Color c) {
    const Vec2 p[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    quad(p, uv, c, white_);
}

// Splits the outline into triangles that all start at the first point: 5 points give 3 triangles,
// 9 vertices. The first point must therefore see the whole outline, as any corner of a convex
// shape does. Fewer than 3 points draw nothing.
void UiRenderer::polygon(const std::vector<Vec2>& fan, Color c) {
    if (fan.size() < 3) return;
    std::vector<UiVertex> v;
    v.reserve((fan.size() - 2) * 3);
    auto at = [&](const Vec2& q) {
        const Vec2 p = transform_.apply(q);
        return UiVertex{p.x, p.y, 0.5f, 0.5f, c.r, c.g, c.b, c.a};
    };
    for (std::size_t i = 1; i + 1 < fan.size(); ++i) {
        v.push_back(at(fan[0]));
        v.push_back(at(fan[i]));
        v.push_back(at(fan[i + 1]));
    }
    push(v.data(), v.size(), white_);
}

void UiRenderer::circle(Vec2 centre, float radius, Color c, int segments) {
    std::vector<Vec2> fan{centre};
    // Runs to `segments` inclusive: the last point repeats the first on the rim and closes the
    // circle.
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * engine::kPi * static_cast<float>(i) / static_cast<float>(segments);
        fan.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    polygon(fan, c);
}

// Builds a fan from the middle through four quarter arcs. Negative widths and heights are turned
// around first, so that the arcs bulge outwards.
void UiRenderer::roundedRect(const engine::Rect& r, float radius, Color c, int cornerSegments) {
    const float w = std::fabs(r.width), h = std::fabs(r.height);
    // No more than half the shorter side, or opposite corners would overlap: a 100 x 40 box with
    // radius 30 gets 20, which makes its short ends half circles.
    const float rad = std::clamp(radius, 0.0f, std::min(w, h) / 2);
    if (rad <= 0 || cornerSegments < 1) {
        rect(r, c);
        return;
    }
    const float x0 = std::min(r.x, r.x + r.width), y0 = std::min(r.y, r.y + r.height);
    // Corner centres counter-clockwise from the lower right, each sweeping a quarter turn.
    const Vec2 centres[4] = {{x0 + w - rad, y0 + rad}, {x0 + w - rad, y0 + h - rad}, {x0 + rad, y0 + h - rad},
                             {x0 + rad, y0 + rad}};
    std::vector<Vec2> fan{{x0 + w / 2, y0 + h / 2}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= cornerSegments; ++i) {
            // Corner k sweeps from (k - 1) * 90 to k * 90 degrees: the lower right from -90 to 0,
            // the upper right from 0 to 90, and so on. The straight sides come from joining the
            // end of one arc to the start of the next.
            const float a = engine::kPi / 2 * (static_cast<float>(k) - 1 +
                                               static_cast<float>(i) / static_cast<float>(cornerSegments));
            fan.push_back({centres[k].x + rad * std::cos(a), centres[k].y + rad * std::sin(a)});
        }
    // Closes the outline; without it the wedge between the last arc and the first would stay
    // empty.
    fan.push_back(fan[1]);
    polygon(fan, c);
}

// `width` is measured inwards from `radius`, so the outer edge stays put when the ring gets
// thicker: radius 50 and width 8 cover 42 to 50.
void UiRenderer::ring(Vec2 centre, float radius, float width, Color c, int segments) {
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2 * engine::kPi * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = 2 * engine::kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
        const float r0 = radius - width, r1 = radius;
        const Vec2 p[4] = {{centre.x + r0 * std::cos(a0), centre.y + r0 * std::sin(a0)},
                           {centre.x + r1 * std::cos(a0), centre.y + r1 * std::sin(a0)},
                           {centre.x + r1 * std::cos(a1), centre.y + r1 * std::sin(a1)},
                           {centre.x + r0 * std::cos(a1), centre.y + r0 * std::sin(a1)}};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        quad(p, uv, c, white_);
    }
}

void UiRenderer::line(Vec2 a, Vec2 b, float width, Color c) {
    const float dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (len <= 0) return;
    // The line's normal, scaled to half the width. From (0, 0) to (10, 0) with width 4 it is (0,
    // 2), so the corners lie at y = 2 and y = -2 and the ends are cut square at x = 0 and x = 10.
    const float nx = -dy / len * width / 2, ny = dx / len * width / 2;
    const Vec2 p[4] = {{a.x + nx, a.y + ny}, {a.x - nx, a.y - ny}, {b.x - nx, b.y - ny}, {b.x + nx, b.y + ny}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    quad(p, uv, c, white_);
}

// Opens each size and weight once and keeps it until release. A null result means that text cannot
// be drawn.
TTF_Font* UiRenderer::font(int pixelSize, bool bold) {
    const std::string& path = fontPath_[bold ? 1 : 0];
    if (path.empty()) return nullptr;
    const auto key = std::make_pair(pixelSize, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixelSize);
    if (!f && !warnedFont_) {
        warnedFont_ = true;
        engine::log().warning("Window: cannot open the font " + path + ": " + TTF_GetError());
    }
    // A failed open is stored as null too, so the file is not tried again for every text in every
    // frame. The warning is given once for all sizes.
    fonts_[key] = f;
    return f;
}

// Finds or makes the texture of one text. The result points into texts_, whose entries are removed
// by end and release, so use it within the frame and don't keep it. Null means no font or a failed
// rasterization; that is not cached, so the next call tries again.
const UiRenderer::TextTexture* UiRenderer::textTexture(const std::string& text, int pixelSize, int wrapPixels,
                                                       int align, bool bold) {
    // Clamped before the key is built, so sizes out of range share one entry: 2 and 3 both become
    // 4.
    pixelSize = std::clamp(pixelSize, 4, 300);
    // Everything that changes the pixels is in the key, such as "24b0:1:Hello" for 24 pixels,
    // bold, unwrapped, centred. Colour is left out because the texture is white and tinted when
    // drawn: a text that changes colour keeps its texture.
    std::string key = std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(wrapPixels) + ":" +
                      std::to_string(align) + ":" + text;
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    TTF_Font* f = font(pixelSize, bold);
    if (!f) return nullptr;
    // The alignment is a setting of the font, which texts of the same size and weight share, so it
    // is set before each rasterization.
    TTF_SetFontWrappedAlign(f, align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                          : (align == 2 ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_LEFT));
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = wrapPixels > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(wrapPixels))
                                    : TTF_RenderUTF8_Blended(f, text.c_str(), white);
    if (!s) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0); // bytes R, G, B, A
    SDL_FreeSurface(s);
    if (!rgba) return nullptr;
    // Copied row by row because a surface's rows may be padded: pitch can exceed w * 4, while the
    // buffer for the upload is tightly packed.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::copy_n(static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                    rgba->w * 4, px.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    TextTexture t;
    t.width = rgba->w;
    t.height = rgba->h;
    SDL_FreeSurface(rgba);
    t.id = uploadTexture(px.data(), t.width, t.height, false);
    t.lastUsed = frame_;
    return &(texts_[key] = t);
}

// Draws one unwrapped line, with `at.y` at its middle and `at.x` at its left, centre or right by
// the anchor.
void UiRenderer::label(const std::string& text, Vec2 at, float size, Color c, TextAnchor anchor, bool bold) {
    if (text.empty() || c.a <= 0) return;
    // The square root of the area factor gives window pixels per unit, also under rotation. The
    // text is rasterized at its final pixel size and divided back: size 20 at scale 1.5 is
    // rendered at 30 pixels, and a texture 90 wide becomes 60 units, one texel per pixel again.
    const float scale = std::sqrt(std::fabs(transform_.determinant()));
    const int px = static_cast<int>(std::lround(size * scale));
    const TextTexture* t = textTexture(text, px, 0, 0, bold);
    if (!t) return;
    const float w = static_cast<float>(t->width) / scale, h = static_cast<float>(t->height) / scale;
    float x = at.x;
    if (anchor == TextAnchor::Center) x -= w / 2;
    if (anchor == TextAnchor::Right) x -= w;
    const float y = at.y - h / 2;
    const Vec2 p[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    quad(p, uv, c, t->id);
}

// Measures by making the texture itself, with the same wrap and centring as paragraph. Under the
// same transform, a paragraph of that text, size, width and weight then finds it in the cache.
Vec2 UiRenderer::paragraphSize(const std::string& text, float size, float width, bool bold) {
    if (text.empty()) return {0, 0};
    const float scale = std::sqrt(std::fabs(transform_.determinant()));
    const int px = static_cast<int>(std::lround(size * scale));
    // At least 1, since 0 would mean no wrapping at all to textTexture.
    const int wrap = std::max(1, static_cast<int>(std::floor(width * scale)));
    const TextTexture* t = textTexture(text, px, wrap, 1, bold);
    if (!t) return {0, 0};
    return {static_cast<float>(t->width) / scale, static_cast<float>(t->height) / scale};
}

void UiRenderer::paragraph(const std::string& text, const engine::Rect& box, float size, Color c, bool bold) {
    if (text.empty() || c.a <= 0) return;
    const float scale = std::sqrt(std::fabs(transform_.determinant()));
    const int px = static_cast<int>(std::lround(size * scale));
    const int wrap = std::max(1, static_cast<int>(std::floor(box.width * scale)));
    const TextTexture* t = textTexture(text, px, wrap, 1, bold);
    if (!t) return;
    const float w = static_cast<float>(t->width) / scale, h = static_cast<float>(t->height) / scale;
    // Centred both ways without clipping: a text 60 high in a box 40 high starts 10 below the box
    // and ends 10 above it.
    const float x = box.x + (box.width - w) / 2, y = box.y + (box.height - h) / 2;
    const Vec2 p[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    quad(p, uv, c, t->id);
}

// Draws the element's image in one of three ways: a radial wedge, a nine-part frame, or a plain
// quad that may be cut short. Needs e.image to be set. An image without a usable texture becomes a
// plain fill in its colour.
void UiRenderer::drawImage(const UiElement& e, Color tint, TextureCache& textures) {
    const engine::Image& img = *e.image;
    const Color c = mul(img.color, tint);
    if (c.a <= 0.001f) return;
    const engine::Rect& r = e.rect;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    GLuint tex = white_;
    if (const auto& t = img.sprite.texture; t && t->width > 0 && t->height > 0) {
        tex = textures.get(t);
        const auto& sr = img.sprite.rect;
        // The sprite's part of the texture, in texels, becomes a 0..1 range: x = 64, width 32 of a
        // texture 128 wide gives u 0.5 to 0.75. A sprite with an empty rectangle shows the whole
        // texture.
        if (sr.width > 0 && sr.height > 0) {
            const float tw = static_cast<float>(t->width), th = static_cast<float>(t->height);
            u0 = sr.x / tw, u1 = (sr.x + sr.width) / tw;
            v0 = sr.y / th, v1 = (sr.y + sr.height) / th;
        }
    }
    auto uvAt = [&](float fx, float fy) { return std::pair<float, float>{u0 + (u1 - u0) * fx, v0 + (v1 - v0) * fy}; };
    const float fill = img.fillMethod == engine::FillMethod::None ? 1.0f : img.fillAmount();
    if (fill <= 0) return;
    setTransform(e.toWindow);
    // A full radial image needs no wedge and goes to the plain quad below.
    if (img.fillMethod == engine::FillMethod::Radial360 && fill < 1) {
        // From the bottom, clockwise.
        const float cx = r.x + r.width / 2, cy = r.y + r.height / 2, hw = r.width / 2, hh = r.height / 2;
        // Where a ray from the middle leaves the rectangle: 0 degrees points down, 90 left and 180
        // up. The distance is the nearer of the vertical and horizontal side; a ray almost
        // parallel to a side gets a huge distance to it, so the other one decides.
        auto edgePoint = [&](float deg) {
            const float a = deg * engine::kDeg2Rad;
            const float dx = -std::sin(a), dy = -std::cos(a);
            const float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f;
            const float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f;
            const float t = std::min(tx, ty);
            return Vec2{cx + dx * t, cy + dy * t};
        };
        const float end = 360 * fill;
        std::vector<UiVertex> v;
        auto vert = [&](Vec2 q) {
            const auto [u, vv] = uvAt((q.x - r.x) / (r.width != 0 ? r.width : 1), (q.y - r.y) / (r.height != 0 ? r.height : 1));
            const Vec2 p = transform_.apply(q);
            return UiVertex{p.x, p.y, u, vv, c.r, c.g, c.b, c.a};
        };
        const UiVertex centre = vert({cx, cy});
        // Step through the corners as well, so the edges stay straight.
        std::vector<float> angles;
        for (float a = 0; a < end; a += 3) angles.push_back(a);
        // The angle from straight down to the lower left corner: 45 degrees for a square, about 63
        // for a rectangle twice as wide as high. The other three corners mirror it.
        const float cornerAngle = std::atan2(hw, hh) * engine::kRad2Deg;
        for (float k : {cornerAngle, 180 - cornerAngle, 180 + cornerAngle, 360 - cornerAngle})
            if (k < end) angles.push_back(k);
        angles.push_back(end);
        // The corners were added after the regular steps, so they have to be sorted into place or
        // the triangles would overlap. An angle that occurs twice just yields a triangle without
        // area.
        std::sort(angles.begin(), angles.end());
        for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
            v.push_back(centre);
            v.push_back(vert(edgePoint(angles[i])));
            v.push_back(vert(edgePoint(angles[i + 1])));
        }
        push(v.data(), v.size(), tex);
    } else if (img.fillMethod == engine::FillMethod::None && isFrameSprite(img.sprite)) {
        drawFrame9(r, u0, v0, u1, v1, *img.sprite.texture, c, tex);
    } else {
        float fx1 = 1, fy1 = 1;
        // The fill cuts position and uv alike, so the picture is cropped and not squeezed: at 0.5
        // a horizontal fill shows the left half of the image in the left half of the rectangle. A
        // vertical fill grows from the bottom.
        if (img.fillMethod == engine::FillMethod::Horizontal) fx1 = fill;
        if (img.fillMethod == engine::FillMethod::Vertical) fy1 = fill;
        const Vec2 p[4] = {{r.x, r.y}, {r.x + r.width * fx1, r.y}, {r.x + r.width * fx1, r.y + r.height * fy1},
                           {r.x, r.y + r.height * fy1}};
        const auto a = uvAt(0, 0), b = uvAt(fx1, 0), cc = uvAt(fx1, fy1), d = uvAt(0, fy1);
        const float uv[4][2] = {{a.first, a.second}, {b.first, b.second}, {cc.first, cc.second}, {d.first, d.second}};
        quad(p, uv, c, tex);
    }
    // Back to identity, so what is drawn next is in window pixels. A transform that the caller had
    // set before is not restored.
    setTransform({});
}

// Frames are recognised by their texture's name: rfind from position 0 can match nowhere but at
// the start. The texture is checked first, so a sprite without one is simply no frame.
bool isFrameSprite(const engine::Sprite& s) {
    return s.texture && s.texture->name.rfind(kFramePrefix, 0) == 0 && s.texture->width > 2 && s.texture->height > 2;
}

// Cuts the rectangle into 3 x 3 quads so that the corners keep their shape while the edges and the
// middle stretch. A texture 16 wide has 7 texels in each corner and 2 in the middle.
void UiRenderer::drawFrame9(const engine::Rect& r, float u0, float v0, float u1, float v1, const engine::Texture& t,
                            Color c, GLuint tex) {
    // The corners: all but the middle two texels of each axis, at kFrameTexelUnits each,
    // shrunk alike on both axes when the rectangle is too small to hold them.
    const float bx = static_cast<float>(t.width / 2 - 1), by = static_cast<float>(t.height / 2 - 1);
    float ex = bx * kFrameTexelUnits, ey = by * kFrameTexelUnits;
    // If the corners are 14 units wide and the rectangle 20, fit is 20 / 28 and each corner
    // becomes 10: the two meet and the middle column has no width. The smaller of the two axes'
    // factors serves both, so round corners stay round.
    const float fit = std::min({1.0f, std::fabs(r.width) / (2 * ex), std::fabs(r.height) / (2 * ey)});
    ex *= fit;
    ey *= fit;
    const float xs[4] = {r.x, r.x + ex, r.x + r.width - ex, r.x + r.width};
    const float ys[4] = {r.y, r.y + ey, r.y + r.height - ey, r.y + r.height};
    const float su = (u1 - u0) * bx / static_cast<float>(t.width), sv = (v1 - v0) * by / static_cast<float>(t.height);
    const float us[4] = {u0, u0 + su, u1 - su, u1};
    const float vs[4] = {v0, v0 + sv, v1 - sv, v1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const Vec2 p[4] = {{xs[i], ys[j]}, {xs[i + 1], ys[j]}, {xs[i + 1], ys[j + 1]}, {xs[i], ys[j + 1]}};
            const float uv[4][2] = {{us[i], vs[j]}, {us[i + 1], vs[j]}, {us[i + 1], vs[j + 1]}, {us[i], vs[j + 1]}};
            quad(p, uv, c, tex);
        }
}

// Draws the element's text without its markup tags, placed in the rectangle by its alignment.
// Blank text is dropped before a texture is made for it.
void UiRenderer::drawText(const UiElement& e) {
    const engine::Text& t = *e.text;
    if (t.text.empty() || t.color.a <= 0.001f || t.fontSize <= 0) return;
    const std::string shown = visibleText(t.text);
    if (shown.find_first_not_of(" \t\r\n") == std::string::npos) return;
    // Taken from the element, because its transform is set only further down.
    const float scale = e.pixelScale();
    if (scale <= 0) return;
    // The alignment counts row by row, three to a row: 5 is column 2, row 1, so right and middle.
    const int col = static_cast<int>(t.alignment) % 3; // left, centre, right
    const int row = static_cast<int>(t.alignment) / 3; // upper, middle, lower
    const int px = static_cast<int>(std::lround(static_cast<float>(t.fontSize) * scale));
    const int wrap = static_cast<int>(std::max(0.0f, e.rect.width * scale));
    // Text on a button or beneath one is bold, and so are large sizes.
    const bool bold = e.owner != nullptr || t.fontSize >= 34;
    // A rectangle of 8 pixels or less is too narrow to wrap in, so the text stays on one line and
    // runs past the edge.
    const TextTexture* tex = textTexture(shown, px, wrap > 8 ? wrap : 0, col, bold);
    if (!tex) return;
    const float w = static_cast<float>(tex->width) / scale, h = static_cast<float>(tex->height) / scale;
    const engine::Rect& r = e.rect;
    const float x = col == 0 ? r.x : (col == 1 ? r.x + (r.width - w) / 2 : r.x + r.width - w);
    const float y = row == 0 ? r.y + r.height - h : (row == 1 ? r.y + (r.height - h) / 2 : r.y);
    setTransform(e.toWindow);
    const Vec2 p[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Color color = t.color;
    // A colour that marks the whole text replaces the text's own, but the two alphas multiply, so
    // a fading label still fades: 0.5 marked and 0.5 of its own give 0.25.
    if (const auto marked = markupColor(t.text)) color = {marked->r, marked->g, marked->b, marked->a * t.color.a};
    quad(p, uv, color, tex->id);
    setTransform({});
}

void UiRenderer::drawFrame(const UiFrame& frame, const ButtonFeedback& feedback, TextureCache& textures) {
    drawFrame(frame, feedback, textures, 0, frame.elements.size());
}

// Draws the elements from `first` up to but not including `last`, which is cut to the frame's
// length. Other drawing can so go between two parts of one frame.
void UiRenderer::drawFrame(const UiFrame& frame, const ButtonFeedback& feedback, TextureCache& textures,
                           std::size_t first, std::size_t last) {
    // Which image shows which button's state.
    std::unordered_map<const engine::Image*, const engine::Button*> targets;
    // Gathered from the whole frame, not just the range, since a button's image may sit on another
    // element that is drawn in a different part. Without an image of its own choice, the button
    // uses the one on its element.
    for (const auto& e : frame.elements)
        if (e.button) {
            const engine::Image* target = e.button->image() ? e.button->image() : e.image;
            if (target) targets[target] = e.button;
        }
    last = std::min(last, frame.elements.size());
    for (std::size_t i = first; i < last; ++i) {
        const UiElement& e = frame.elements[i];
        if (e.image) {
            Color tint{1, 1, 1, 1};
            auto it = targets.find(e.image);
            if (it != targets.end()) {
                const engine::Button* b = it->second;
                // The order decides when several states hold: a button that cannot be pressed
                // looks faded even under the pointer, and pressed wins over hovered. The tint
                // reaches the image alone; the text keeps its colour.
                if (!b->interactable || !b->enabled()) tint = {0.78f, 0.78f, 0.78f, 0.5f};
                else if (b == feedback.pressed) tint = {0.72f, 0.72f, 0.72f, 1};
                else if (b == feedback.hovered) tint = {0.9f, 0.9f, 0.9f, 1};
            }
            drawImage(e, tint, textures);
        }
        // After the image, so that an element's text lies on top of it.
        if (e.text) drawText(e);
    }
}

} // namespace backend
