#include "core/w/v.h"
