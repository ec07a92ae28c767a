#pragma once
// What the caller of a read wants of the file, passed to the reader beside the record, so that the
// record holds only what the file gave.

#include "foundation/fileEngine.h"

#include <cstdint>

// What a read keeps of a cover picture. The window shows the picture and needs all of it; the
// command line shows its byte count and pixel size, which its size and first bytes give.
enum : uint8_t {
    amdPictureWhole = 0,
    amdPictureHead = 1,  // the first bytes, through a JPEG's frame header
    amdPictureNone = 2,  // tags only: no picture is read
};

struct amdReadRequest {
    uint8_t picture = amdPictureWhole;  // an amdPicture code
    bool allTags = false;               // fill recordExtras::tags with every item as stored
    // The file opened on the path already, which the read uses instead of opening the path again
    // and leaves open; 0 when the read opens the path itself.
    FSIORefNum openFile = 0;
};
