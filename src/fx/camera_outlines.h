#pragma once
// Marks the player camera that draws outlines; it has no behaviour of its own.
#include "engine/core/core.h"

class CameraOutlines : public engine::Component {};
