// WavWriter: what the mixer mixed, written to a WAV file (48 kHz stereo, float or 16-bit).
//
// A headless run with --audio-out FILE.wav opens one before the first frame and gives it to
// the engine's mixer as its output (Mixer::SetOutput): every Advance then writes exactly the
// virtual clock's frames, so the file lasts as long as the run, to the sample. Close finalises
// the header (sizes) and the file; the destructor closes too, but only Close says whether
// everything reached the disk. Float32 keeps the mix exactly as mixed, beyond -1..1 included;
// Pcm16 clamps to -1..1 and rounds to the nearest step. Main thread only.
//
// Errors are one line naming the file: Open fails on a path that cannot be written (nothing is
// created then); a write that fails later is logged once, the rest of the sound is dropped,
// Close still finalises the header for what was written, and returns false with the same line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sound/Output.h"

namespace sound {

class WavWriter final : public Output {
  public:
    enum class Format { Float32, Pcm16 };
    static constexpr int rate = 48000;
    static constexpr int channels = 2;

    WavWriter() = default;
    ~WavWriter() override;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool Open(const std::filesystem::path& path, Format format, std::string& error);
    // True when every frame and the final header were written. Closing a closed writer: true.
    bool Close(std::string& error);
    bool isOpen() const { return file_ != nullptr; }
    int64_t framesWritten() const { return frames_; }

    int64_t FramesToMix(int64_t clockFrames) override { return clockFrames; }
    void Write(const float* stereo, int frames) override;

  private:
    bool WriteHeader();
    void Fail(const std::string& what);

    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    Format format_ = Format::Float32;
    int64_t frames_ = 0;
    std::string error_;  // the first failure, empty while all is well
    std::vector<unsigned char> bytes_;
};

}  // namespace sound
