// The core functions that the generated entry points of the call interface
// forward to: include here the header of each one the definition names.
#pragma once

#include "model.h"
