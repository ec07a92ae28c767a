#include "foundation/carbonStandIns.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(FixedPoint, DivisionGivesA16Dot16Quotient)
{
    EXPECT_EQ(FixDiv(1, 2), 0x8000);
    EXPECT_EQ(FixDiv(3 << 16, 1 << 16), 3 << 16);
    EXPECT_EQ(FixDiv(44100, 13230000), 218);  // 1/300 of a second per unit, 16.16
    EXPECT_EQ(FixDiv(-1, 2), -0x8000);
    EXPECT_EQ(FixDiv(1, 0), std::numeric_limits<Fixed>::max());
    EXPECT_EQ(FixDiv(-1, 0), std::numeric_limits<Fixed>::min());
    EXPECT_EQ(FixDiv(1 << 20, 1), std::numeric_limits<Fixed>::max());  // saturates
}

TEST(FixedPoint, MultiplicationDropsSixteenFractionBits)
{
    EXPECT_EQ(FixMul(4800000, 218), 15967);  // 15966.8, rounded
    EXPECT_EQ(FixMul(2 << 16, 3 << 16), 6 << 16);
    EXPECT_EQ(FixMul(1, 0x8000), 1);  // a half rounds away from zero
    EXPECT_EQ(FixMul(-3 << 16, 1 << 15), -3 << 15);
    EXPECT_EQ(FixMul(std::numeric_limits<Fixed>::max(), std::numeric_limits<Fixed>::max()),
        std::numeric_limits<Fixed>::max());
}

TEST(Handles, AreZeroFilledBlocksOrNull)
{
    Handle handle = NewHandleClear(5);
    ASSERT_TRUE(handle.has_value());
    EXPECT_EQ(GetHandleSize(handle), 5u);
    EXPECT_EQ((*handle)[4], 0);
    DisposeHandle(handle);
    EXPECT_FALSE(handle.has_value());
    EXPECT_EQ(GetHandleSize(handle), 0u);
    EXPECT_FALSE(NewHandleClear(std::numeric_limits<size_t>::max()).has_value());
}

}  // namespace
