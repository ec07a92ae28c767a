#include "analysis/soundAnalysisModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>
#include <vector>

namespace {

using Entry = decltype(&tunewellAnalyseSound);

struct Module {
    Entry entry = nullptr;
    std::string why;
};

// Beside the program, where the installation puts it from the program's folder, and where the
// build put it, in that order.
std::vector<std::string> modulePlaces()
{
    std::vector<std::string> places;
    char program[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length > 0) {
        std::string folder(program, size_t(length));
        folder.erase(folder.find_last_of('/') + 1);
        places.push_back(folder + "tunewell-analysis.so");
#ifdef TUNEWELL_ANALYSIS_MODULE_INSTALLED
        places.push_back(folder + TUNEWELL_ANALYSIS_MODULE_INSTALLED);
#endif
    }
#ifdef TUNEWELL_ANALYSIS_MODULE_BUILT
    places.emplace_back(TUNEWELL_ANALYSIS_MODULE_BUILT);
#endif
    return places;
}

const Module& module()
{
    static Module loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        loaded.why = "the analysis module is not installed";
        for (const std::string& place : modulePlaces()) {
            if (access(place.c_str(), R_OK) != 0) continue;
            // Kept loaded for the life of the program: threads may still be inside it at exit.
            void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* error = dlerror();
                loaded.why = std::string("cannot load the analysis: ") + (error ? error : place);
                continue;
            }
            if (auto* entry = reinterpret_cast<Entry>(dlsym(handle, "tunewellAnalyseSound"))) {
                loaded.entry = entry;
                return;
            }
            loaded.why = "the analysis module has no entry";
        }
    });
    return loaded;
}

}  // namespace

bool soundAnalysisBuiltIn() noexcept
{
#ifdef TUNEWELL_ANALYSIS_MODULE
    return true;
#else
    return false;
#endif
}

SoundAnalysisResult analyseSoundThroughModule(const std::string& path, const SoundAnalysisOptions& options)
{
    SoundAnalysisResult result;
    if (!soundAnalysisBuiltIn()) {
        result.error = "built without analysis";
        return result;
    }
    const Module& loaded = module();
    if (!loaded.entry) {
        result.error = loaded.why;
        return result;
    }
    loaded.entry(path, options, result);
    return result;
}
