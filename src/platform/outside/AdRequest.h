// AdRequest: what the game asks of an advert load: the targeting keywords, a set.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace outside {

class AdRequest {
  public:
    // A keyword already in the set is not added twice; an empty one is ignored.
    void AddKeyword(const std::string& keyword) {
        if (keyword.empty() || HasKeyword(keyword)) return;
        keywords_.push_back(keyword);
    }
    bool HasKeyword(const std::string& keyword) const {
        return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
    }
    // In the order they were added.
    const std::vector<std::string>& keywords() const { return keywords_; }

  private:
    std::vector<std::string> keywords_;
};

}  // namespace outside
