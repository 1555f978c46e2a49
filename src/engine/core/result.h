#pragma once
// Result and Status live with the text module, the lowest that reports failures; this name stays
// for the code that includes them with the object model.
#include "engine/text/result.h"
