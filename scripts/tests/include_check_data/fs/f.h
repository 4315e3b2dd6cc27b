#include "shared/ok.h"
