#pragma once
/// The one way creating or loading something reports how it went: a `Result` holds the thing made or
/// what went wrong, and the caller must look (it is `[[nodiscard]]`).
///
///     Result<std::unique_ptr<GlRenderer>> r = GlRenderer::Create(settings);
///     if (!r) return Fail(r.error());
///
/// `E` is what a failure says: a located line by default, a list of content problems, an exit status.
/// A function returns the value itself on success and `Fail(error)` otherwise; `Result<Done>` is for
/// a step that makes nothing (return `Done{}`).
#include <string>
#include <utility>
#include <variant>

namespace sinkhole {

/// The failure half of a result, made by `Fail`; converts to any `Result` with that kind of error.
template <class E> struct Failure {
    E error;
};

template <class E> Failure<E> Fail(E error) { return {std::move(error)}; }
inline Failure<std::string> Fail(const char* error) { return {error}; }

/// The value of a step that makes nothing.
struct Done {};

template <class T, class E = std::string> class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    template <class F> Result(Failure<F> failure) : v_(std::in_place_index<1>, std::move(failure.error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    /// The value; only after `ok()`.
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    /// What went wrong; only when not `ok()`.
    const E& error() const { return std::get<1>(v_); }

private:
    std::variant<T, E> v_;
};

} // namespace sinkhole
