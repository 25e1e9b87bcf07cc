#pragma once
// What can fail returns ErrorOr<T>: the value, or an Error holding one line
// that says what went wrong, ready for standard error after "hgcdemo: ".
// Which exit status a failure leaves with is for app/ to say, not for the
// part that failed. (Our own, since clang 14 cannot use libstdc++'s <expected>.)
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace frontends {

class Error {
public:
    explicit Error(std::string message) : message_(std::move(message)) {}
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

template <typename T>
class [[nodiscard]] ErrorOr {
public:
    ErrorOr(T value) : state_(std::move(value)) {}
    ErrorOr(Error error) : state_(std::move(error)) {}

    bool is_error() const { return std::holds_alternative<Error>(state_); }
    const Error& error() const { return std::get<Error>(state_); }
    T& value() { return std::get<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    // Moves the value out, for types that cannot be copied.
    T release_value() { return std::move(std::get<T>(state_)); }

private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] ErrorOr<void> {
public:
    ErrorOr() = default;
    ErrorOr(Error error) : error_(std::move(error)) {}

    bool is_error() const { return error_.has_value(); }
    const Error& error() const { return *error_; }

private:
    std::optional<Error> error_;
};

}  // namespace frontends
