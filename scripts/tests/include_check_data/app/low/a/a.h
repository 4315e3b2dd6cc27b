#include "app/high/b/b.h"
