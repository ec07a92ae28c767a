#include "metadata/audioMetaData.h"
