// ReviewInfo: the token a successful review-flow request hands out; it launches one flow.
#pragma once

namespace outside {

class ReviewInfo {
  public:
    bool used() const { return used_; }
    // Review providers only: the token has launched its flow.
    void MarkUsed() { used_ = true; }

  private:
    bool used_ = false;
};

}  // namespace outside
