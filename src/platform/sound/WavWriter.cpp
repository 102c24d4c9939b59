// WavWriter: a RIFF header whose sizes are filled in at the end, samples in little-endian.
#include "platform/sound/WavWriter.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/log/Log.h"

namespace sound {

namespace {

void Put16(std::vector<unsigned char>& b, uint16_t v) {
    b.push_back(static_cast<unsigned char>(v & 0xff));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

void Put32(std::vector<unsigned char>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xff));
}

void PutTag(std::vector<unsigned char>& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}

// Frames that fit the 32-bit RIFF sizes (a little under 4 GiB of data).
constexpr int64_t maxDataBytes = 0xffffffffLL - 64;

}  // namespace

WavWriter::~WavWriter() {
    std::string ignored;
    Close(ignored);
}

bool WavWriter::Open(const std::filesystem::path& path, Format format, std::string& error) {
    std::string ignored;
    Close(ignored);
    path_ = path;
    format_ = format;
    frames_ = 0;
    error_.clear();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "audio out: cannot write " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    if (!WriteHeader()) {
        error = "audio out: cannot write " + path.string() + ": " + std::strerror(errno);
        std::fclose(file_);
        file_ = nullptr;
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return false;
    }
    return true;
}

bool WavWriter::WriteHeader() {
    const bool isFloat = format_ == Format::Float32;
    const uint16_t bytesPerSample = isFloat ? 4 : 2;
    const uint32_t dataBytes = static_cast<uint32_t>(frames_ * channels * bytesPerSample);
    // Float data is not plain PCM: its fmt chunk carries the (empty) extension size, and a fact
    // chunk gives the length in frames.
    const uint32_t fmtBytes = isFloat ? 18 : 16;
    const uint32_t factBytes = isFloat ? 12 : 0;
    std::vector<unsigned char> h;
    PutTag(h, "RIFF");
    Put32(h, 4 + (8 + fmtBytes) + factBytes + 8 + dataBytes);
    PutTag(h, "WAVE");
    PutTag(h, "fmt ");
    Put32(h, fmtBytes);
    Put16(h, isFloat ? 3 : 1);  // WAVE_FORMAT_IEEE_FLOAT or WAVE_FORMAT_PCM
    Put16(h, channels);
    Put32(h, rate);
    Put32(h, rate * channels * bytesPerSample);
    Put16(h, channels * bytesPerSample);
    Put16(h, 8 * bytesPerSample);
    if (isFloat) {
        Put16(h, 0);
        PutTag(h, "fact");
        Put32(h, 4);
        Put32(h, static_cast<uint32_t>(frames_));
    }
    PutTag(h, "data");
    Put32(h, dataBytes);
    return std::fseek(file_, 0, SEEK_SET) == 0 &&
           std::fwrite(h.data(), 1, h.size(), file_) == h.size();
}

void WavWriter::Fail(const std::string& what) {
    if (!error_.empty()) return;
    error_ = "audio out: " + path_.string() + ": " + what + ": " + std::strerror(errno);
    logging::Error(error_ + "; the rest of the sound is not written");
}

void WavWriter::Write(const float* stereo, int frames) {
    if (!file_ || !error_.empty() || frames <= 0) return;
    const int bytesPerSample = format_ == Format::Float32 ? 4 : 2;
    if ((frames_ + frames) * channels * bytesPerSample > maxDataBytes) {
        errno = EFBIG;
        Fail("the file would pass the 4 GiB a WAV file can hold");
        return;
    }
    bytes_.clear();
    bytes_.reserve(static_cast<size_t>(frames) * channels * bytesPerSample);
    for (int i = 0; i < frames * channels; ++i) {
        if (format_ == Format::Float32) {
            Put32(bytes_, std::bit_cast<uint32_t>(stereo[i]));
        } else {
            const float v = std::clamp(stereo[i], -1.0f, 1.0f);
            // NaN fails every comparison and would pass clamp: it is written as silence.
            const long q = v == v ? std::lround(v * 32767.0f) : 0;
            Put16(bytes_, static_cast<uint16_t>(static_cast<int16_t>(q)));
        }
    }
    if (std::fwrite(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size()) {
        Fail("cannot write the sound");
        return;
    }
    frames_ += frames;
}

bool WavWriter::Close(std::string& error) {
    if (!file_) return true;
    // After a failed write too: the file then plays what did reach it.
    if (!WriteHeader()) Fail("cannot finish the header");
    if (std::fclose(file_) != 0) Fail("cannot finish the file");
    file_ = nullptr;
    if (!error_.empty()) {
        error = error_;
        return false;
    }
    return true;
}

}  // namespace sound
