#include "app/version/version.h"
