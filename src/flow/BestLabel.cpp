// BestLabel: the stored best in the run's display.
#include "flow/BestLabel.h"

#include <string>

#include "platform/Engine.h"
#include "platform/ui/Text.h"

void BestLabel::Update() {
    const int64_t best = engine().settings->GetInt("BestScore", 0);
    if (!text || best == shown_) return;
    shown_ = best;
    text->text = "BEST " + std::to_string(best);
}

void BestLabel::ReferencesOf(scene::References& refs) {
    refs(text);
}
