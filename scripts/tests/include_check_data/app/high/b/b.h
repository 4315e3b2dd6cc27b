#include "app/low/a/a.h"
