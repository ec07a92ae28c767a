#include "analysis/analysisSignals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

std::string signalPath(const std::string& name)
{
    static std::once_flag made;
    std::call_once(made, [] {
        const std::string command =
            std::string("bash '") + TUNEWELL_SIGNAL_SCRIPT + "' '" + TUNEWELL_SIGNAL_DIR + "' >/dev/null";
        if (std::system(command.c_str()) != 0) ADD_FAILURE() << "could not make the signals: " << command;
    });
    return std::string(TUNEWELL_SIGNAL_DIR) + "/" + name;
}
