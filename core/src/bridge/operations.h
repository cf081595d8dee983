// The core functions and types that the generated code of the call interface
// refers to: include here the header declaring each one the definition names.
#pragma once

#include "ai/listener.h"
#include "ai/records.h"
#include "highlight.h"
#include "model.h"
#include "repo.h"
#include "settings.h"
#include "watcher.h"
