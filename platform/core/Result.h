#pragma once

#include <QString>

#include <utility>
#include <variant>

// Why an operation failed, in words a screen can show as they are. An empty
// message is a failure the user need not hear of (a refused link, say).
struct Failure {
    QString message;
};

// What an operation that can fail hands back at the boundary between a model
// and its screen: the value, or the Failure. The model never shows anything;
// the screen decides whether and where to show message().
template <typename T = void> class Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Failure failure) : m_state(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    const T& value() const { return std::get<T>(m_state); }
    T& value() { return std::get<T>(m_state); }
    const T* operator->() const { return &value(); }

    // Empty when the operation succeeded.
    QString message() const { return ok() ? QString() : std::get<Failure>(m_state).message; }

private:
    std::variant<T, Failure> m_state;
};

template <> class Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_failed(true), m_message(std::move(failure.message)) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    QString message() const { return m_message; }

private:
    bool m_failed = false;
    QString m_message;
};
