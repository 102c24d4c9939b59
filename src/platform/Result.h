// Result: a value or the one-line message that says why there is none.
//
// Returned by loaders and resolvers (script files, the data folder, level and config files): the
// caller prints the message and picks the exit code, so nothing below main() decides how the
// program ends.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace platform {

template <class T>
class Result {
  public:
    Result(T value) : value_(std::move(value)) {}
    static Result Fail(std::string message) { return Result(std::move(message), 0); }

    explicit operator bool() const { return value_.has_value(); }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    // Empty when there is a value.
    const std::string& error() const { return error_; }

  private:
    Result(std::string message, int) : error_(std::move(message)) {}
    std::optional<T> value_;
    std::string error_;
};

}  // namespace platform
