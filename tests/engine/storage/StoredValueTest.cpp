/*
 * Checks how a raw stored value turns into an int or a string. A conversion gives a value or
 * nothing, and separately fills a problem text when the result is not exactly what was stored, so
 * a clamped number has both a value and a problem.
 */
#include "engine/storage/StoredValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using engine::StoredValue;
using Type = StoredValue::Type;

namespace {
// Only the field that belongs to the type matters in a case; the others keep their defaults.
StoredValue Value(Type type, std::int64_t integer = 0, double real = 0.0, std::string bytes = {}) {
    return StoredValue{type, integer, real, std::move(bytes)};
}
}  // namespace

TEST(StoredValue, AnyValueDecodesToAnIntWithoutWrappingAndSaysWhatItChanged) {
    struct Case {
        StoredValue value;
        std::optional<int> expected;
        bool problem;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The limits of int pass without a problem, while anything beyond is clamped: 1000000000000
    // gives 2147483647. A real is rounded, so -2.6 gives -3 with a problem. Infinity and NaN have
    // no nearest int and give nothing, and the text "12" is not parsed.
    const Case cases[] = {
        {Value(Type::Integer, 42), 42, false},
        {Value(Type::Integer, -2147483648LL), -2147483647 - 1, false},
        {Value(Type::Integer, 1000000000000LL), 2147483647, true},
        {Value(Type::Integer, std::numeric_limits<std::int64_t>::min()), -2147483647 - 1, true},
        {Value(Type::Real, 0, 1e300), 2147483647, true},
        {Value(Type::Real, 0, -2.6), -3, true},
        {Value(Type::Real, 0, inf), std::nullopt, true},
        {Value(Type::Real, 0, std::nan("")), std::nullopt, true},
        {Value(Type::Text, 0, 0, "12"), std::nullopt, true},
        {Value(Type::Blob, 0, 0, std::string("\0\1", 2)), std::nullopt, true},
        {Value(Type::Null), std::nullopt, true},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so the text of one case cannot pass for that of the next.
        std::string problem;
        EXPECT_EQ(c.value.AsInt(problem), c.expected);
        EXPECT_EQ(!problem.empty(), c.problem) << problem;
    }
}

TEST(StoredValue, OnlyTextAndBytesAreStrings) {
    std::string problem;
    EXPECT_EQ(Value(Type::Text, 0, 0, "あおい").AsString(problem), "あおい");
    // Has to be checked before the failing call below, which fills the same string.
    EXPECT_TRUE(problem.empty());
    EXPECT_EQ(Value(Type::Integer, 7).AsString(problem), std::nullopt);
    EXPECT_FALSE(problem.empty());
}
