/*
 * Defines the GL function pointers and looks each one up by name, both generated from the list in
 * gl.h.
 */
#include "platform/backend/gl.h"

#include <SDL.h>

namespace backend::gl {

#define CONVOY_GL_DEFINE(type, name) type name = nullptr;
CONVOY_GL_FUNCTIONS(CONVOY_GL_DEFINE)
#undef CONVOY_GL_DEFINE

int drawCalls = 0;

// Stops at the first missing name, leaving earlier pointers set and later ones as they were: null
// on a first call.
bool load(std::string& error) {
#define CONVOY_GL_LOAD(type, name)                                                  \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));               \
    if (!name) {                                                                    \
        error = "OpenGL function gl" #name " is not available";                      \
        return false;                                                               \
    }
    CONVOY_GL_FUNCTIONS(CONVOY_GL_LOAD)
#undef CONVOY_GL_LOAD
    return true;
}

} // namespace backend::gl
