#include "effects/core/BlendingMetalDrawer.h"
