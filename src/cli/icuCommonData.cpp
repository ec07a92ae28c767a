#include "cli/icuCommonData.h"

#ifdef TUNEWELL_STATIC_ICU

#include <unicode/udata.h>
#include <unicode/utypes.h>

#include <dlfcn.h>

#include <cstdint>

#define TUNEWELL_TEXT_OF(name) #name
#define TUNEWELL_NAME_TEXT(name) TUNEWELL_TEXT_OF(name)

namespace {

// The layout of ICU's common data header with no entries, as its stub data library has it.
struct EmptyCommonData {
    uint16_t headerSize;
    uint8_t magic1;
    uint8_t magic2;
    UDataInfo info;
    char padding[8];
    uint32_t count;
    uint32_t reserved;
};

}  // namespace

// Static ICU refers to its data by this symbol. Defining it here, empty, keeps the linker from
// copying the 30 MB data library into the program; the real data comes from that library below.
extern "C" const EmptyCommonData U_ICUDATA_ENTRY_POINT = {32, 0xda, 0x27,
    {sizeof(UDataInfo), 0, U_IS_BIG_ENDIAN, U_CHARSET_FAMILY, sizeof(UChar), 0, {0x43, 0x6d, 0x6e, 0x44}, {1, 0, 0, 0},
        {0, 0, 0, 0}},
    {}, 0, 0};

const char* loadIcuCommonData() noexcept
{
    // Kept open for the life of the process, since ICU reads the data in place.
    void* library = dlopen("libicudata.so." U_ICU_VERSION_SHORT, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return dlerror();
    const void* data = dlsym(library, TUNEWELL_NAME_TEXT(U_ICUDATA_ENTRY_POINT));
    if (data == nullptr) return dlerror();
    UErrorCode status = U_ZERO_ERROR;
    udata_setCommonData(data, &status);
    return U_FAILURE(status) ? u_errorName(status) : nullptr;
}

#else

const char* loadIcuCommonData() noexcept { return nullptr; }

#endif
