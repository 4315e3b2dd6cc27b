#include "app/process/version.h"
