#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tarvo::host {

/// A failure with a stable upper-case code and a human detail.
struct Error {
    std::string code;
    std::string detail;

    /// "CODE: detail", "CODE" alone, or the detail alone for errors whose text is fixed.
    [[nodiscard]] std::string message() const {
        if (code.empty() || detail.empty()) {
            return code + detail;
        }
        return code + ": " + detail;
    }
};

/// A value or an Error: what crosses a module edge instead of an exception.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    [[nodiscard]] bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<T>(state_); }
    const T& value() const& { return std::get<T>(state_); }
    T&& value() && { return std::get<T>(std::move(state_)); }
    const Error& error() const { return std::get<Error>(state_); }

    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

private:
    std::variant<T, Error> state_;
};

}  // namespace tarvo::host
