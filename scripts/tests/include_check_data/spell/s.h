#include "fs/f.h"
#include "shared/ok.h"
