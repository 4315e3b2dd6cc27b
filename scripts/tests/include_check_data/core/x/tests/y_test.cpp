#include "core/z/w.h"
#include "spell/s.h"
