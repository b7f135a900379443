#pragma once

#include "runtime/core/value.h"

#include <QList>
#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace rt {

// The runtime's calls (global functions, events, data window handlers) take
// their arguments as a list of values. These turn a plain C++ function into
// that form: each parameter converted from its value by position (a missing
// argument is null converted), the result converted back (nothing gives 0).
namespace detail {

template <class A> std::decay_t<A> eventArg(const QList<Value>& args, qsizetype i)
{
    using T = std::decay_t<A>;
    const Value v = i < args.size() ? args.at(i) : Value();
    if constexpr (std::is_same_v<T, Value>)
        return v;
    else if constexpr (std::is_same_v<T, bool>)
        return v.toBool();
    else if constexpr (std::is_integral_v<T>)
        return static_cast<T>(v.toLong());
    else if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(v.toDouble());
    else if constexpr (std::is_same_v<T, QString>)
        return v.toString();
    else if constexpr (std::is_same_v<T, Decimal>)
        return v.toDecimal();
    else
        static_assert(sizeof(T) == 0, "unsupported argument type");
}

template <class R> Value eventResult(R&& r) { return Value(std::forward<R>(r)); }

// Result and parameters of a function, a function pointer, or an object
// with one call operator (a lambda).
template <class F> struct CallableTraits : CallableTraits<decltype(&std::decay_t<F>::operator())> {
};
template <class R, class... A> struct CallableTraits<R(A...)> {
    using Result = R;
    using Args = std::tuple<std::decay_t<A>...>;
    static constexpr std::size_t arity = sizeof...(A);
    // Takes the argument list as it comes.
    static constexpr bool takesList = sizeof...(A) == 1 && (std::is_same_v<std::decay_t<A>, QList<Value>> && ...);
};
template <class R, class... A> struct CallableTraits<R (*)(A...)> : CallableTraits<R(A...)> {
};
template <class C, class R, class... A> struct CallableTraits<R (C::*)(A...) const> : CallableTraits<R(A...)> {
};
template <class C, class R, class... A> struct CallableTraits<R (C::*)(A...)> : CallableTraits<R(A...)> {
};

template <class F, class... A, std::size_t... I>
Value callWithArgs(F& f, const QList<Value>& args, std::tuple<A...>*, std::index_sequence<I...>)
{
    using Traits = CallableTraits<F>;
    using R = typename Traits::Result;
    if constexpr (Traits::takesList) {
        if constexpr (std::is_void_v<R>) {
            f(args);
            return Value(0);
        } else {
            return eventResult(f(args));
        }
    } else if constexpr (std::is_void_v<R>) {
        f(eventArg<A>(args, qsizetype(I))...);
        return Value(0);
    } else {
        return eventResult(f(eventArg<A>(args, qsizetype(I))...));
    }
}

} // namespace detail

// How many arguments a plain function takes.
template <class F> constexpr int callArity = int(detail::CallableTraits<F>::arity);

// A plain C++ function (or lambda) as one of the runtime's calls.
template <class F> std::function<Value(const QList<Value>&)> adaptCall(F f)
{
    using Args = typename detail::CallableTraits<F>::Args;
    return [f = std::move(f)](const QList<Value>& args) mutable -> Value {
        return detail::callWithArgs(f, args, static_cast<Args*>(nullptr),
                                    std::make_index_sequence<std::tuple_size_v<Args>>{});
    };
}

} // namespace rt
