// GlApi: the context's version from libepoxy, or from the WebGL context's version string.
#include "platform/render/gl/GlApi.h"

#ifdef __EMSCRIPTEN__
#include <cstdio>
#endif

namespace gl {

#ifdef __EMSCRIPTEN__

int ContextVersion() {
    // "OpenGL ES 3.0 (WebGL 2.0 (OpenGL ES 3.0 Chromium))"
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (!text || std::sscanf(text, "OpenGL ES %d.%d", &major, &minor) != 2) return 0;
    return major * 10 + minor;
}

bool DesktopContext() {
    return false;  // a browser has WebGL, which is OpenGL ES
}

#else

int ContextVersion() {
    return epoxy_gl_version();
}

bool DesktopContext() {
    return epoxy_is_desktop_gl();
}

#endif

}  // namespace gl
