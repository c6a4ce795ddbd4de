#include "vrnkit/VideoExportModel.h"
