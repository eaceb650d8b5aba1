#pragma once

#include <string>
#include <utility>
#include <variant>

namespace stowly {

// A user-facing failure: the text travels unchanged to the page or the terminal.
struct Error {
    std::string text;
};

inline Error fail(std::string text) { return Error{std::move(text)}; }

struct Unit {};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Error error) : m_value(std::move(error)) {}

    bool ok() const { return m_value.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_value); }
    const T& value() const& { return std::get<0>(m_value); }
    T&& value() && { return std::get<0>(std::move(m_value)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const std::string& error() const { return std::get<1>(m_value).text; }
    Error take_error() && { return std::get<1>(std::move(m_value)); }

private:
    std::variant<T, Error> m_value;
};

}  // namespace stowly

// Evaluates a Result and, when it failed, returns its error from the enclosing function (whose
// own Result may hold another type). A named Result keeps its value for the lines after.
#define TRY(...)                                                          \
    do {                                                                  \
        if (auto&& stowly_try_result = (__VA_ARGS__); !stowly_try_result) \
            return std::move(stowly_try_result).take_error();             \
    } while (0)
