#include "app/m/main.h"
