// ReadyQueue: a locked list, swapped out whole so the game thread holds the lock only briefly.
#include "content/music/ReadyQueue.h"

namespace music {

void ReadyQueue::Push(Delivery delivery) {
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(delivery));
}

std::vector<Delivery> ReadyQueue::TakeAll() {
    std::vector<Delivery> taken;
    std::lock_guard lock(mutex_);
    taken.swap(waiting_);
    return taken;
}

bool ReadyQueue::Empty() {
    std::lock_guard lock(mutex_);
    return waiting_.empty();
}

}  // namespace music
