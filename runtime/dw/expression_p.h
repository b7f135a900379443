#pragma once

// The parsed form of an expression, for the runtime's own passes over it
// (the filter compiler). Not part of the runtime's interface.

#include "runtime/core/builtins.h"
#include "runtime/dw/expression.h"

#include <memory>
#include <vector>

namespace rt {

using NodePtr = std::shared_ptr<const Expression::Node>;

struct Expression::Node {
    enum Kind {
        Literal,
        ColumnRef,
        Name,
        Negate,
        Not,
        Binary,
        Like,
        In,
        If,
        Case,
        Aggregate,
        Special,
        Builtin,
        Global
    };
    enum Op { Add, Sub, Mul, Div, Pow, Eq, Ne, Lt, Le, Gt, Ge, And, Or };

    Kind kind = Literal;
    Op op = Add;
    bool negated = false; // NOT LIKE, NOT IN
    Value value;
    int column = 0;
    QString name; // lower case for functions
    std::vector<NodePtr> args;
    // case(): args[0] is the subject; each branch is a list of values and a result.
    std::vector<std::pair<std::vector<NodePtr>, NodePtr>> branches;
    NodePtr otherwise;
    const BuiltinFunction* builtin = nullptr;
    AggregateScope scope = AggregateScope::All;
    int level = 0;
    int height = 1; // levels of nodes down to the deepest leaf
};

namespace detail {

// LIKE: % any run of characters, _ one character, the rest literal and
// case-sensitive.
bool likeMatch(QStringView text, QStringView pattern);

// One node evaluated as Expression::evaluate would evaluate it; false when
// that evaluation fails (the whole expression is then null).
bool evaluateNode(const Expression::Node& node, const ExpressionContext& context, int row, Value* out);

} // namespace detail

} // namespace rt
