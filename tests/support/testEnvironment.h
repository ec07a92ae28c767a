#pragma once

// English string tables and an en_US number formatter, as every test starts with.
void useDefaultTestLocalization();
