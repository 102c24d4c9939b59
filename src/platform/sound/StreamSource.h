// StreamSource: where a streamed clip's frames come from (a compressed file, say), read in order.
//
// A streamed clip (Clip::Streamed) holds only its first frames decoded; the rest is decoded while
// it plays, a little ahead, into a ring of its voice's own (Stream.h). Each voice that plays it
// opens a Decoder of its own, on the thread that fills its ring, and reads it from the first frame
// on. Open and Read may be called from any thread, one decoder from one thread at a time.
#pragma once

#include <memory>
#include <string>

namespace sound {

class Decoder {
  public:
    virtual ~Decoder() = default;
    // Up to `frames` interleaved frames, the next in the clip, into out; how many it gave: fewer
    // only at the end, or on an error (then 0 from there on).
    virtual int Read(float* out, int frames) = 0;
};

class StreamSource {
  public:
    virtual ~StreamSource() = default;
    // A decoder at the clip's first frame, or nullptr with error set.
    virtual std::unique_ptr<Decoder> Open(std::string& error) const = 0;
};

}  // namespace sound
