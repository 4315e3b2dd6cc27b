#pragma once

#include "shared/version.h"
