#include "text/LabelGeneratorCurveDown.h"

// The down arc is the up arc mirrored; all of it lives in LabelGeneratorCurveUp.
