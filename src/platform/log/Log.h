// Log: placeholder until the log module lands. (Namespace `logging`: `log` is the C maths function.)
#pragma once
#include <string_view>
namespace logging {
inline void Info(std::string_view) {}
inline void Warning(std::string_view) {}
inline void Error(std::string_view) {}
}  // namespace logging
