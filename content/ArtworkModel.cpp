#include "content/ArtworkModel.h"

// The sticker model is a plain record; its behaviour lives in the sticker controllers.
