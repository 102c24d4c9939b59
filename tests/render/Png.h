// Png: writes a read-back frame as a PNG, to look at what the renderer drew.
#pragma once

#include <string>

#include "platform/render/gl/Picture.h"

namespace gltest {

// False when the file cannot be written.
bool WritePng(const std::string& path, const Picture& picture);

}  // namespace gltest
