// The headless console moved to the test library: pc/testing/headless.h.
#pragma once
#include "pc/testing/headless.h"
