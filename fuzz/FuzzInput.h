// FuzzInput: what the harnesses share: the input as text, and a check that stops the run with a
// report when a reader breaks a promise (libFuzzer saves the input that did it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A reader's message is one line, at most a few hundred bytes, whatever the input.
inline void CheckMessage(const std::string& message) {
    if (message.empty() || message.size() > 4096 || message.find('\n') != std::string::npos) {
        std::fprintf(stderr, "bad message (%zu bytes): %.200s\n", message.size(), message.c_str());
        std::abort();
    }
}

inline void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

}  // namespace fuzz
