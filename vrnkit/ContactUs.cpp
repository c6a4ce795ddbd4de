#include "vrnkit/ContactUs.h"
