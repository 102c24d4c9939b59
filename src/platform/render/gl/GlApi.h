// GlApi: the GL of this build: libepoxy's loader on the desktop, emscripten's GLES 3 headers
// (WebGL 2) in the browser. Every file of gl/ reaches GL through this header.
//
// ContextVersion and DesktopContext describe the context current on the calling thread; the
// renderer asks them once, in Init, to refuse a context it cannot draw with.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace gl {

// The version as major * 10 + minor (33 for OpenGL 3.3, 30 for OpenGL ES 3.0); 0 without a
// context.
int ContextVersion();
// OpenGL rather than OpenGL ES.
bool DesktopContext();

}  // namespace gl
