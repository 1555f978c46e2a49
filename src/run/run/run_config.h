#pragma once
// The run's configuration is built by map selection (in the menus, below this layer) and held by
// the run controller; its type lives with the menus.
#include "ui/menus/run_config.h"
