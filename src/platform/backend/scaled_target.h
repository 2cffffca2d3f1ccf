#pragma once

// The 3D pass drawn at a lower internal resolution: a colour texture and a
// depth buffer of that size, and a full-screen triangle that samples the
// texture into whatever framebuffer is bound. Software rasterizers pay for
// every pixel, and a plain textured triangle is what they copy fastest
// (a framebuffer blit costs them about twice as much).

#include <string>

#include "platform/backend/gl.h"
#include "platform/backend/gl_util.h"

namespace backend {

class ScaledTarget {
public:
    bool init(std::string& error);
    void release();

    // Makes the target `w` x `h`; false (and no target) if the driver refuses.
    bool ensure(int w, int h);
    GLuint framebuffer() const { return target_.fbo; }
    int width() const { return target_.width; }
    int height() const { return target_.height; }

    // Draws the target's picture over the whole viewport (`w` x `h`) of the
    // bound framebuffer, with depth test and blending off.
    void drawScaledUp(int w, int h);

private:
    TextureTarget target_;
    GLuint program_ = 0, vao_ = 0;
    GLuint nearest_ = 0; // the sampler for an exact doubling
};

} // namespace backend
