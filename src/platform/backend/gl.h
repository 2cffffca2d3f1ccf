/*
 * Keeps one list of OpenGL functions and derives the rest from it: the pointer declarations here,
 * and in gl.cpp their definitions and the lookups in load(). The pointers are shared by the whole
 * program and start out null, so load() must have succeeded, with a context current, before
 * anything is called through them. They drop the gl prefix because the namespace supplies it:
 * glClear becomes gl::Clear. drawCalls is a separate shared counter that load() does not touch.
 * Nothing here is locked, so use from several threads would need its own ordering.
 */
#pragma once

// The OpenGL 3.3 core entry points the window backend uses, loaded at run
// time through SDL once a context exists. Call them as gl::DrawArrays(...).

#include <string>

#include <GL/glcorearb.h>

// Each entry pairs a pointer type from glcorearb.h with a function name minus its gl prefix, and X
// is a macro applied to every pair. Adding an entry is enough to get the function declared,
// defined and loaded. The type has to belong to the name, because load() casts the address to it
// and the compiler cannot notice a mismatch. List a name once, since a repeat would define the
// variable twice in gl.cpp. Every listed function is also required: if one is missing, load()
// fails. Each line but the last needs its backslash, or the list ends early.
#define CONVOY_GL_FUNCTIONS(X)                                                                       \
    X(PFNGLGETSTRINGPROC, GetString)                                                                 \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                             \
    X(PFNGLGETERRORPROC, GetError)                                                                   \
    X(PFNGLVIEWPORTPROC, Viewport)                                                                   \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                               \
    X(PFNGLCLEARPROC, Clear)                                                                         \
    X(PFNGLENABLEPROC, Enable)                                                                       \
    X(PFNGLDISABLEPROC, Disable)                                                                     \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                                 \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                                 \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                                                 \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                                                         \
    X(PFNGLDRAWBUFFERSPROC, DrawBuffers)                                                             \
    X(PFNGLCULLFACEPROC, CullFace)                                                                   \
    X(PFNGLFRONTFACEPROC, FrontFace)                                                                 \
    X(PFNGLSCISSORPROC, Scissor)                                                                     \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                               \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                             \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                                               \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                     \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                     \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                               \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                               \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                               \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                               \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                                         \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                         \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                             \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                     \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                                             \
    X(PFNGLVERTEXATTRIBIPOINTERPROC, VertexAttribIPointer)                                           \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                           \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                           \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                         \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                             \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                   \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                           \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                         \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                           \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                               \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                             \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                           \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                 \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                         \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                               \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                               \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                 \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                                                 \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                                                 \
    X(PFNGLUNIFORM3FPROC, Uniform3f)                                                                 \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                                                 \
    X(PFNGLUNIFORM3FVPROC, Uniform3fv)                                                               \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                                               \
    X(PFNGLUNIFORM1UIVPROC, Uniform1uiv)                                                             \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                                   \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                             \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                             \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                               \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                         \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                       \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                         \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                               \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                                           \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)                                         \
    X(PFNGLDRAWARRAYSINSTANCEDPROC, DrawArraysInstanced)                                             \
    X(PFNGLFLUSHPROC, Flush)                                                                         \
    X(PFNGLGENSAMPLERSPROC, GenSamplers)                                                             \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                                                       \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                                                             \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                                                 \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                     \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                     \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                           \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                     \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                       \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                               \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                                   \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                                   \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                             \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample)                       \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                             \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)

namespace backend::gl {

// Turns an entry into a declaration only: the pair for GenBuffers becomes extern
// PFNGLGENBUFFERSPROC GenBuffers; and reserves no storage. The extern is essential in a header,
// because without it each source file that includes this one would define its own copy and the
// program would not link. The single definition comes from CONVOY_GL_DEFINE in gl.cpp. The
// semicolon belongs to the macro, as the list puts nothing between its entries. This helper is
// undefined straight after use, while CONVOY_GL_FUNCTIONS stays defined because gl.cpp expands it
// twice more.
#define CONVOY_GL_DECLARE(type, name) extern type name;
// Expanded inside backend::gl so that short names such as Enable, Clear and Flush do not land in
// the global namespace. gl.cpp has to expand the list in the same namespace, or these declarations
// would name variables that nobody defines. They are variables and not functions: gl::Clear(mask)
// reads the pointer and then calls through it, so calling before load() has filled it is a call
// through null. On Windows the addresses can depend on the context that was current during
// loading, so a replacement context calls for another load().
CONVOY_GL_FUNCTIONS(CONVOY_GL_DECLARE)
#undef CONVOY_GL_DECLARE

// Loads every entry point through the current context. Returns false and
// names the first missing one in `error`.
bool load(std::string& error);

// Counts draw submissions for the frame-time overlay.
extern int drawCalls;

} // namespace backend::gl
