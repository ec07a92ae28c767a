// Prints one line per reader of the format table: its name, then the suffixes of its files, so
// that tools/run-fuzzers seeds each target from the fixtures of its formats.

#include "metadata/formatTable.h"

#include <iostream>
#include <string_view>

int main()
{
    std::string_view reader;
    for (const amdFormat& row : amdFormats()) {
        if (row.readerName != reader) {
            if (!reader.empty()) std::cout << '\n';
            reader = row.readerName;
            std::cout << reader;
        }
        for (std::string_view suffix : row.suffixes) std::cout << ' ' << suffix;
    }
    if (!reader.empty()) std::cout << '\n';
    return 0;
}
