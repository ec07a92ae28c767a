#include "metadata/miWAVE.h"
