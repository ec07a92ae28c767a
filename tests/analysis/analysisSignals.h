#pragma once
// The signals that makeSignals.sh makes, once for every test process of a build.

#include <string>

// The full path of one signal; makes them all first if they are not there yet.
std::string signalPath(const std::string& name);
