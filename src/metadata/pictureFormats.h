#pragma once
// The MPEG-4 item reader's way to the picture home, until it includes pictures.h itself.

#include "metadata/pictures.h"
