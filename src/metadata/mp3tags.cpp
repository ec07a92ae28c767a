#include "metadata/mp3tags.h"
