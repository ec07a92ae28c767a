/*
 * Tests two integer helpers at their limits: a multiply-and-divide compared with 128-bit
 * arithmetic, and a narrowing to 32 bits that clamps.
 */
#include "foundation/byteOrder.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

__extension__ typedef unsigned __int128 Wide;

// Checked against the product in 128 bits, which the function must not need.
TEST(ScaledQuotient, IsTheTruncatedQuotientOfTheFullProduct)
{
    const uint64_t values[] = {0, 1, 999, 44100, 176400, 1764000 + 4410, UINT32_MAX, uint64_t{1} << 60, UINT64_MAX};
    const uint64_t divisors[] = {1, 3, 128, 44100, 176400, UINT32_MAX};
    for (const uint64_t value : values) {
        for (const uint64_t divisor : divisors) {
            for (const uint64_t factor : {uint64_t{8}, uint64_t{1000}}) {
                const Wide exact = static_cast<Wide>(value) * factor / divisor;
                // A quotient beyond 64 bits has no expected value here and is skipped, such as
                // UINT64_MAX x 8 / 1. UINT64_MAX x 8 / 128 is kept: its product overflows, its
                // quotient fits.
                if (exact > UINT64_MAX) continue;
                EXPECT_EQ(scaledQuotient(value, factor, divisor), static_cast<uint64_t>(exact))
                    << value << " x " << factor << " / " << divisor;
            }
        }
    }
    // A zero divisor gives 0 instead of a division fault.
    EXPECT_EQ(scaledQuotient(12345, 1000, 0), 0u);
}

TEST(Saturated32, KeepsWhatFitsAndStopsAtTheLargest)
{
    EXPECT_EQ(saturated32(0), 0u);
    EXPECT_EQ(saturated32(UINT32_MAX), UINT32_MAX);
    EXPECT_EQ(saturated32(uint64_t{UINT32_MAX} + 1), UINT32_MAX);
    EXPECT_EQ(saturated32(UINT64_MAX), UINT32_MAX);
}

}  // namespace
