#include "shared/ok.h"
#include <vector>
