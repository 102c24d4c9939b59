// BestLabel: the best score, labelled, in the run's own display.
//
// Every frame step the text reads "BEST " and the stored "BestScore" (the best as it stood when
// the run began: the store learns a new best when the run is finalised).
#pragma once

#include <cstdint>

#include "platform/scene/Behaviour.h"

namespace ui {
class Text;
}

class BestLabel : public scene::Behaviour {
  public:
    ui::Text* text = nullptr;

    void Update() override;
    void ReferencesOf(scene::References& refs) override;

  private:
    int64_t shown_ = -1;
};
