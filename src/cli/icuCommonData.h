#pragma once
// With ICU linked statically, its common data (the large data library, which stays shared) is
// loaded at run time; call before anything uses ICU. Answers why that failed, or null. Does
// nothing when ICU is linked as shared libraries.

const char* loadIcuCommonData() noexcept;
