#include "metadata/miAIFF.h"
