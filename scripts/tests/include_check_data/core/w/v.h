  #  include "core/x/y.h"
