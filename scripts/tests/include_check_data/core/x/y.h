#include "core/z/w.h"
#include "shared/ok.h"
