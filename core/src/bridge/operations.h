// The core functions and types that the generated code of the call interface
// refers to: include here the header declaring each one the definition names.
#pragma once

#include "ai/listener.h"
#include "ai/records.h"
#include "attachments.h"
#include "frontmatter_text.h"
#include "highlight.h"
#include "items.h"
#include "list_editing.h"
#include "model.h"
#include "planning_attachments.h"
#include "repo.h"
#include "settings.h"
#include "util.h"
#include "watcher.h"
