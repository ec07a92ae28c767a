#pragma once
// The one way a reader gets at a file: opened read-only behind a read cache, both closed again
// whatever the reader does.

#include "metadata/audioRecord.h"
#include "metadata/readCache.h"
#include "metadata/readRequest.h"

// Hands the open cache to read(readCache*) and answers what it answers; false when the file
// cannot be opened. Once the file is open, record->fileSize holds its size, so that a caller
// needs no stat of its own. A file the caller opened (request.openFile) is read and left open.
// The request travels with the cache to every part of the reader.
template <class Read>
bool amdReadThroughCache(
    const NMBStringRef& path, const amdReadRequest& request, audioRecord* record, Read read) noexcept
{
    const FSIORefNum fork = request.openFile != 0 ? request.openFile : feOpenExistingDataFile(path, 0);
    if (fork == 0) return false;
    readCache cache;
    rcSetRequest(&cache, request);
    const OSErr opened = rcOpenCache(&cache, fork, rcReaderCapacity());
    if (record != nullptr) record->fileSize = rcFileSize(&cache);
    const bool done = opened == noErr && read(&cache);
    if (request.openFile != 0) {
        rcCloseCacheKeepingFile(&cache);
    } else {
        rcCloseCacheAndFile(&cache);
    }
    return done;
}
