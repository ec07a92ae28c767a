/*
 * Tests that a new handle is a zero-filled block of the requested size, that disposing empties the
 * variable, and that an impossible size gives none.
 */
#include "foundation/carbonStandIns.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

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
