#pragma once
// The cover picture of a record as an image for the window.

#include "metadata/audioMetaData.h"

#include <QImage>

// A null image when there is no picture or its bytes do not decode.
QImage amdGetCoverArt(const audioRecord& record);
