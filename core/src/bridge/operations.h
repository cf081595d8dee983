// The core functions and types that the generated code of the call interface
// refers to: include here the header declaring each one the definition names.
#pragma once

#include "ai/listener.h"
#include "ai/records.h"
#include "ai/runs/model_choice.h"
#include "ai/runs/prompts.h"
#include "ai/service/model_list.h"
#include "ai/session/assistant.h"
#include "repo/attachments/attachments.h"
#include "markdown/frontmatter_text.h"
#include "markdown/highlight.h"
#include "repo/items/items.h"
#include "markdown/list_editing.h"
#include "model/model.h"
#include "repo/planning/instructions.h"
#include "repo/planning/planning_attachments.h"
#include "repo/repo.h"
#include "selftest/runner.h"
#include "settings/settings.h"
#include "base/clock_random.h"
#include "base/files.h"
#include "watcher/watcher.h"
