#pragma once
// One ID3v2 tag read from bytes held as a file, for the tests of the frame walk.

#include "metadata/readRequest.h"
#include "metadata/tags/id3v2.h"
#include "support/byteBuilders.h"
#include "support/memoryFiles.h"

#include <gtest/gtest.h>

#include <string>

struct TagRead {
    audioRecord record;
    uint64_t position = 0;
    OSErr result = 1;
};

// The bytes as a file, with id3v2ReadTags called at `start` through a cache on it.
inline TagRead readTag(const Bytes& bytes, uint64_t start = 0, const amdReadRequest& request = {})
{
    MemoryFiles files;
    const NMBStringRef path = files.add("tag", bytes);
    TagRead read;
    read.position = start;
    readCache cache;
    rcSetRequest(&cache, request);
    const FSIORefNum fork = feOpenExistingDataFile(path, 0);
    if (fork != 0 && rcOpenCache(&cache, fork, rcReaderCapacity()) == noErr)
        read.result = id3v2ReadTags(&read.record, &read.position, &cache);
    rcCloseCacheAndFile(&cache);
    EXPECT_EQ(files.openDescriptors(), 0);
    return read;
}

// Null shows as <null>, so that it never equals an empty text.
inline std::string textOf(const NMBStringRef& string)
{
    return string.isNull() ? "<null>" : NMBStringCopyUTF8Text(string);
}
