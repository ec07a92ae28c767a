// Every test starts from English tables and an en_US number formatter, whatever the machine's
// locale; tests of other localizations set their own and restore these.

#include "support/testEnvironment.h"

#include "foundation/applicationIdentifier.h"
#include "foundation/numberFormatting.h"
#include "foundation/stringEngine.h"

#include <gtest/gtest.h>

void useDefaultTestLocalization()
{
    initStringBundleWithLocalization(NMBStringFromLiteral(kTunewellApplicationIdentifier), "en");
    nmbStringInitStringForLocale("en_US");
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    useDefaultTestLocalization();
    return RUN_ALL_TESTS();
}
