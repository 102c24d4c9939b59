// Stream: the ring between a streamed clip's decoder and its voice, and the order of its frames.
#include "platform/sound/Stream.h"

#include <algorithm>
#include <cmath>

namespace sound {

namespace {
constexpr int kScratchFrames = 4096;  // the decoder's steps, and how much a skip reads at a time
}  // namespace

// The members after clip_ read clip_ and not the parameter, which has been moved from by then;
// this relies on clip_ being declared first. At 48 kHz in stereo the ring is 48000 frames, or
// 96000 floats; the minimum of 1 keeps the remainders by capacity_ valid.
Stream::Stream(ClipRef clip, int64_t start, bool inlineFill)
    : clip_(std::move(clip)),
      start_(start),
      head_(clip_->headFrames()),
      length_(clip_->frames()),
      channels_(clip_->channels()),
      capacity_(std::max(1, static_cast<int>(std::lround(ringSeconds * clip_->sampleRate())))),
      inlineFill_(inlineFill),
      ring_(static_cast<size_t>(capacity_) * static_cast<size_t>(channels_)),
      scratch_(static_cast<size_t>(kScratchFrames) * static_cast<size_t>(channels_)) {}

Stream::~Stream() = default;

// With length 100, head 20 and start 40, places 0 to 59 are clip frames 40 to 99, place 60 is
// frame 20, and place 140 is frame 20 again after a turn of 80.
int64_t Stream::ClipFrame(int64_t place) const {
    const int64_t firstPass = length_ - start_;
    if (place < firstPass) return start_ + place;
    const int64_t turn = length_ - head_;  // frames of a loop not held in the head
    if (turn <= 0) return head_;
    return head_ + (place - firstPass) % turn;
}

// read_ can be past written_ when the reader skipped frames not decoded yet, hence the floor of 0.
int64_t Stream::buffered() const {
    return std::max<int64_t>(
        0, written_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed));
}

int64_t Stream::Ahead(int64_t at) const {
    const int64_t read = read_.load(std::memory_order_relaxed);
    const int64_t here = ClipFrame(read);
    if (at < here) return 0;
    return std::max<int64_t>(0, written_.load(std::memory_order_acquire) - (read + (at - here)));
}

bool Stream::Read(int64_t at, float* out, int frames) {
    if (frames <= 0) return true;
    const int64_t read = read_.load(std::memory_order_relaxed);
    const int64_t here = ClipFrame(read);
    if (at < here) return false;
    // At or ahead of where the stream is, in the same pass: what lies between is skipped.
    const int64_t place = read + (at - here);
    if (inlineFill_) {
        // The new place is published before filling, so that Fill sees the skipped frames as free
        // room. With the old place a full ring would give Fill nothing to do, even if the wanted
        // frames lay beyond it.
        read_.store(place, std::memory_order_release);
        // Fill returns 0 once the ring is full, which ends the loop even for a request larger than
        // the ring.
        while (written_.load(std::memory_order_acquire) - place < frames && Fill() > 0) {
        }
    }
    // Acquire pairs with the release in Fill: samples below this count are in the ring before they
    // are copied out.
    const int64_t written = written_.load(std::memory_order_acquire);
    const int have = static_cast<int>(std::clamp<int64_t>(written - place, 0, frames));
    const size_t ch = static_cast<size_t>(channels_);
    // Takes a second round when the frames run over the end of the ring.
    for (int done = 0; done < have;) {
        const int slot = static_cast<int>((place + done) % capacity_);
        const int n = std::min(have - done, capacity_ - slot);
        std::copy_n(ring_.data() + static_cast<size_t>(slot) * ch, static_cast<size_t>(n) * ch,
                    out + static_cast<size_t>(done) * ch);
        done += n;
    }
    if (have < frames) {
        std::fill(out + static_cast<size_t>(have) * ch, out + static_cast<size_t>(frames) * ch,
                  0.0f);
        underruns_.fetch_add(1, std::memory_order_relaxed);
    }
    // Moves on by the whole request, even after a shortfall, so late frames are dropped and the
    // clip keeps time. Stored only after the copy, because it lets the filler overwrite those
    // slots.
    read_.store(place + frames, std::memory_order_release);
    return true;
}

// A decoder only goes forward: moving ahead decodes into scratch_ and discards, going back opens a
// new one at frame 0. A failed opening is final and is not tried again.
bool Stream::SeekDecoder(int64_t frame) {
    if (failed_) return false;
    if (!decoder_ || decoderAt_ > frame) {
        std::string error;
        decoder_ = clip_->source()->Open(error);
        decoderAt_ = 0;
        if (!decoder_) {
            failed_ = true;
            // Set before the release store, so a thread that sees failed() return true can read
            // the text.
            error_ = error;
            failedFlag_.store(true, std::memory_order_release);
            return false;
        }
    }
    while (decoderAt_ < frame) {
        const int n = static_cast<int>(std::min<int64_t>(frame - decoderAt_, kScratchFrames));
        const int got = decoder_->Read(scratch_.data(), n);
        if (got <= 0) {
            // The source ended early: what is missing plays as silence.
            decoderAt_ = frame;
            break;
        }
        decoderAt_ += got;
    }
    return true;
}

void Stream::Decode(float* out, int n) {
    const size_t ch = static_cast<size_t>(channels_);
    int done = 0;
    while (decoder_ && !failed_ && done < n) {
        const int got = decoder_->Read(out + static_cast<size_t>(done) * ch, n - done);
        if (got <= 0) break;
        done += got;
    }
    std::fill(out + static_cast<size_t>(done) * ch, out + static_cast<size_t>(n) * ch, 0.0f);
    // Counts the silent frames too, so the decoder's position stays in step with the places in the
    // ring.
    decoderAt_ += n;
}

int Stream::Fill() {
    int64_t written = written_.load(std::memory_order_relaxed);
    int decoded = 0;
    for (;;) {
        const int64_t read = read_.load(std::memory_order_acquire);
        // The reader went past frames not decoded yet: they are passed over here too.
        while (written < read) {
            const int64_t frame = ClipFrame(written);
            // Stops at the clip's end, where the next place jumps back to the end of the head. The
            // passed slots keep old samples, but the reader never goes back to them.
            const int64_t n = std::min(read - written, length_ - frame);
            SeekDecoder(frame + n);
            written += n;
            written_.store(written, std::memory_order_release);
        }
        // With capacity 48000, read 1000 and written 40000, room is 9000, filled in steps of 4096,
        // 4096 and 808.
        const int64_t room = read + capacity_ - written;
        if (room <= 0) break;
        const int64_t frame = ClipFrame(written);
        const int n = static_cast<int>(std::min({room, length_ - frame, int64_t{kScratchFrames}}));
        // Does nothing while decoding runs straight on; at a loop's turn it reopens the source and
        // skips the head. Its result can be ignored, since Decode writes silence after a failure.
        SeekDecoder(frame);
        const int slot = static_cast<int>(written % capacity_);
        const int first = std::min(n, capacity_ - slot);
        const size_t ch = static_cast<size_t>(channels_);
        Decode(ring_.data() + static_cast<size_t>(slot) * ch, first);
        if (n > first) Decode(ring_.data(), n - first);
        written += n;
        decoded += n;
        // Published after each step, so the reader can use these frames before the ring is full;
        // read_ is loaded afresh on the next round.
        written_.store(written, std::memory_order_release);
    }
    return decoded;
}

}  // namespace sound
