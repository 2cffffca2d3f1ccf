#pragma once

// Draws the interface: batched textured quads and polygons in window pixels
// (origin lower-left), image fills, and text rendered with SDL2_ttf into
// cached textures.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend/gl.h"
#include "platform/backend/gl_util.h"
#include "platform/backend/ui_layout.h"

typedef struct _TTF_Font TTF_Font;

namespace backend {

struct UiVertex {
    float x, y, u, v, r, g, b, a;
};

enum class TextAnchor { Left, Center, Right };

// What the pointer does to the buttons this frame.
struct ButtonFeedback {
    const engine::Button* hovered = nullptr;
    const engine::Button* pressed = nullptr; // held down on it, pointer still inside
};

// Sprites whose texture's name starts with kFramePrefix are frames: drawn
// nine-sliced, their corners (all but the middle two texels of each axis)
// keep their shape at kFrameTexelUnits layout units per texel while the
// middle stretches. Tinted like any image; only without a fill method.
inline constexpr const char* kFramePrefix = "ui_frame";
inline constexpr float kFrameTexelUnits = 0.5f;
bool isFrameSprite(const engine::Sprite& s);

class UiRenderer {
public:
    bool init(std::string& error);
    void release();

    // Starts a frame of the interface over a window of `size` pixels.
    void begin(engine::Vec2 size);
    void end(); // draws what is batched

    // Every element of the laid-out interface, in order.
    void drawFrame(const UiFrame& frame, const ButtonFeedback& feedback, TextureCache& textures);
    // Elements [first, last) of it.
    void drawFrame(const UiFrame& frame, const ButtonFeedback& feedback, TextureCache& textures, std::size_t first,
                   std::size_t last);

    // Primitives in the current transform's units (set by setTransform;
    // window pixels by default).
    void setTransform(const Affine2& t) { transform_ = t; }
    void rect(const engine::Rect& r, engine::Color c);
    void quad(const engine::Vec2 corners[4], const float uv[4][2], engine::Color c, GLuint texture);
    void polygon(const std::vector<engine::Vec2>& fan, engine::Color c); // convex, centre first
    void circle(engine::Vec2 centre, float radius, engine::Color c, int segments = 40);
    // A rectangle with corners rounded by `radius` (at most half its shorter side).
    void roundedRect(const engine::Rect& r, float radius, engine::Color c, int cornerSegments = 8);
    void ring(engine::Vec2 centre, float radius, float width, engine::Color c, int segments = 48);
    void line(engine::Vec2 a, engine::Vec2 b, float width, engine::Color c);
    // A line of text whose left, centre or right edge of the baseline box
    // sits at `at` (the box's vertical middle), `size` units high.
    void label(const std::string& text, engine::Vec2 at, float size, engine::Color c, TextAnchor anchor,
               bool bold = false);
    // Text wrapped at `width` units, lines centred: the size it takes, and
    // drawn in the middle of `box` (wrapped at its width).
    engine::Vec2 paragraphSize(const std::string& text, float size, float width, bool bold = false);
    void paragraph(const std::string& text, const engine::Rect& box, float size, engine::Color c, bool bold = false);

    int drawCalls() const { return drawCalls_; }
    std::size_t cachedTexts() const { return texts_.size(); }
    bool hasFont() const { return !fontPath_[0].empty(); }

private:
    struct TextTexture {
        GLuint id = 0;
        int width = 0, height = 0;
        std::uint64_t lastUsed = 0;
    };
    const TextTexture* textTexture(const std::string& text, int pixelSize, int wrapPixels, int align, bool bold);
    TTF_Font* font(int pixelSize, bool bold);
    void drawImage(const UiElement& e, engine::Color tint, TextureCache& textures);
    void drawText(const UiElement& e);
    void drawFrame9(const engine::Rect& r, float u0, float v0, float u1, float v1, const engine::Texture& t,
                    engine::Color c, GLuint tex);
    void push(const UiVertex* v, std::size_t n, GLuint texture);
    void flush();

    GLuint program_ = 0, solidProgram_ = 0, vao_ = 0, vbo_ = 0, white_ = 0;
    GLint uSize_ = -1, uTex_ = -1, uSolidSize_ = -1;
    bool solidBound_ = false; // which program is in use since begin()
    std::vector<UiVertex> batch_;
    GLuint batchTexture_ = 0;
    engine::Vec2 size_;
    Affine2 transform_;
    int drawCalls_ = 0;
    std::uint64_t frame_ = 0;
    std::string fontPath_[2];
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::unordered_map<std::string, TextTexture> texts_;
    bool warnedFont_ = false;
};

// The font files the interface uses (regular, bold), or empty strings when
// none is installed.
std::pair<std::string, std::string> findFonts();

} // namespace backend
