// Stream: one voice's way through a streamed clip: its frames decoded ahead into a small ring.
//
// The mixer makes one for a voice that plays a streamed clip (Clip::Streamed) the first time it
// mixes it, starting where the head the clip holds ends, so the ring fills while the head plays.
// The stream's frames are the clip's from `start` to the end, then, over and over, from the end of
// the head to the end again: a looping voice plays the head from memory at each turn, and the
// stream goes on behind it. A voice that does not loop just stops reading.
//
// Two sides, each on one thread at a time:
//   the reader (the mixer, main thread): Read takes the frames at a place in the clip. The place
//     may move on past frames never read (they are skipped), never back: behind where the stream
//     is, Read gives nothing and the mixer makes a new stream there.
//   the filler: Fill decodes until the ring is full (ringSeconds ahead of the reader). In a
//     live run the music thread (Streamer.h) calls it, and the reader never waits: frames not
//     decoded yet when they are due play as silence (counted in underruns()) and are skipped. A
//     stream made `inlineFill` is filled by Read itself when it runs short, on the reader's
//     thread, so every frame is the decoded one: headless runs and captures, where nothing
//     plays in real time and the output must be exact.
// The ring holds at most ringSeconds of the clip; the decoder is opened (and, at each turn of a
// loop, opened again) by the filler, so the reader never touches a file.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/Clip.h"

namespace sound {

class Stream {
  public:
    static constexpr double ringSeconds = 1.0;

    // clip must be streamed; start at or past its head and below its length.
    Stream(ClipRef clip, int64_t start, bool inlineFill);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Reader: `frames` interleaved frames of the clip from frame `at` into out, not past the
    // clip's end. False, with nothing written, when `at` lies behind the frames read so far.
    bool Read(int64_t at, float* out, int frames);
    // Filler: decodes until the ring is full; the number of frames it decoded.
    int Fill();

    // Reader: the clip frame the next Read would start at if it did not skip, and how many frames
    // from clip frame `at` on are decoded and waiting (0 when at is behind).
    int64_t Position() const { return ClipFrame(read_.load(std::memory_order_relaxed)); }
    int64_t Ahead(int64_t at) const;

    const ClipRef& clip() const { return clip_; }
    bool inlineFill() const { return inlineFill_; }
    // Frames decoded and not read yet.
    int64_t buffered() const;
    // Reads that found frames not decoded yet.
    int64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
    // The source could not be opened: the rest plays as silence. error() says why (read it
    // once failed() is true).
    bool failed() const { return failedFlag_.load(std::memory_order_acquire); }
    const std::string& error() const { return error_; }

  private:
    // The clip frame at a place in the stream's order.
    int64_t ClipFrame(int64_t place) const;
    // Puts the decoder at clip frame `frame` (opening it again to go back); false if it cannot.
    bool SeekDecoder(int64_t frame);
    // n frames from the decoder into out (silence for what it cannot give).
    void Decode(float* out, int n);

    const ClipRef clip_;
    const int64_t start_, head_, length_;
    const int channels_;
    const int capacity_;  // frames
    const bool inlineFill_;
    std::vector<float> ring_;
    // Places in the stream's order: decoded up to written_, read (or skipped) up to read_. The
    // filler owns written_, the reader read_; each reads the other's.
    std::atomic<int64_t> written_{0};
    std::atomic<int64_t> read_{0};
    std::atomic<int64_t> underruns_{0};
    std::atomic<bool> failedFlag_{false};
    std::string error_;  // written once, before failedFlag_
    // Filler only.
    std::unique_ptr<Decoder> decoder_;
    int64_t decoderAt_ = 0;  // the clip frame the decoder gives next
    bool failed_ = false;    // the source cannot be opened: silence from here on
    std::vector<float> scratch_;
};

}  // namespace sound
