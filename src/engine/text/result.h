#pragma once
// Result<T>: the outcome of an outside-input or I/O operation, either a value or an error code with
// a message a player or modder can act on (the file, the record, the field, what was wrong).
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace engine {

struct Error {
  int code = 1;         // operation-specific; errno for file operations
  std::string message;  // one line, shown or logged as it stands
};

template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Error error) : v_(std::move(error)) {}
  static Result Fail(std::string message, int code = 1) { return Result(Error{code, std::move(message)}); }

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  const Error& error() const { return std::get<1>(v_); }
  const std::string& message() const { return std::get<1>(v_).message; }

 private:
  std::variant<T, Error> v_;
};

template <>
class Result<void> {
 public:
  Result() = default;
  Result(Error error) : err_(std::move(error)) {}
  static Result Fail(std::string message, int code = 1) { return Result(Error{code, std::move(message)}); }
  static Result Ok() { return Result(); }
  bool ok() const { return !err_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return *err_; }
  const std::string& message() const { return err_->message; }

 private:
  std::optional<Error> err_;
};

using Status = Result<void>;

}  // namespace engine
