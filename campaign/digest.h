// The campaign's digests use the framework's; map points are fed as {x, y}.
#pragma once
#include "campaign/map_point.h"
#include "framework/core/digest.h"
