#include "text/StyleInfoModel.h"

// The text item model is a plain record; its behaviour lives in the text controllers.
