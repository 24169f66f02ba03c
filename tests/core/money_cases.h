#pragma once
// Money written as the cases' tables write it ("23,080.00"), for the tax rules' tests.
#include <gtest/gtest.h>

#include <optional>

#include "core/Money.h"

namespace money_test {

// A text the tables mistyped fails the test that uses it, rather than reading as 0.
inline money::Cents Money(const char* text)
{
    const std::optional<money::Cents> v = money::ParseMoney(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v.value_or(0);
}

} // namespace money_test
