#include "cli/cliRun.h"

#include "support/tempFiles.h"

#include <sys/wait.h>

#include <cstdlib>

CliRun runInfo(const std::string& arguments, const std::string& folder, const std::string& input,
    const std::string& output, const std::string& locale)
{
    TempDir scratch;
    const std::string outPath = output.empty() ? scratch.path() + "/out" : output;
    const std::string errPath = scratch.path() + "/err";
    const std::string command = "cd '" + folder + "' && LC_ALL=" + locale + " LANG= '" +
        std::string(TUNEWELL_INFO_BINARY) + "' " + arguments + " <'" + input + "' >'" + outPath + "' 2>'" + errPath +
        "'";
    CliRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const Bytes out = output.empty() ? readWholeFile(outPath) : Bytes{};
    const Bytes err = readWholeFile(errPath);
    run.out.assign(out.begin(), out.end());
    run.err.assign(err.begin(), err.end());
    return run;
}
