#include "spell/s.h"
#include "other/thing.h"
