#include "framework/graphics/TMaterial.h"

TMaterial::TMaterial() : power(0.0f) {}
