// RenderTexture: a picture a camera draws into instead of the screen, for the UI to show.
//
// An asset held by shared_ptr, like a Material: a Camera whose targetTexture is set draws the
// scene into it (cleared to that camera's clear colour, alpha included, so a clear colour with
// alpha 0 leaves the empty parts see-through); a ui::RawImage whose renderTexture is set shows
// it. The backend keeps the GPU side while the asset lives and lets it go when the asset is gone;
// changing width, height or antiAliasing makes it anew at the next draw. Headless nothing is
// drawn and the asset is only its description.
//
// antiAliasing is the number of samples asked for per pixel (1: none); the backend takes the
// most the context offers up to that, and draws without when it offers none.
#pragma once

#include <memory>
#include <string>

namespace render {

class RenderTexture {
  public:
    std::string name;
    int width = 256;  // pixels
    int height = 256;
    int antiAliasing = 4;

    float aspect() const {
        return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    }
};

using RenderTextureRef = std::shared_ptr<RenderTexture>;

}  // namespace render
