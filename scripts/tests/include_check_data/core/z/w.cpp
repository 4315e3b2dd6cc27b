#include "core/x/y.h"
#include "ui/k/kit.h"
