#include "metadata/aacTags.h"
