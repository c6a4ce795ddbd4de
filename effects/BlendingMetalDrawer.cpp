#include "effects/BlendingMetalDrawer.h"
