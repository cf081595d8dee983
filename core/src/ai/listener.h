// The interface through which an assistant reports what happens during its runs.
#pragma once

#include "ai/records.h"

namespace agendo {

class AssistantListener {
public:
    virtual ~AssistantListener() = default;
    // Called on the thread that emits the event, synchronously, with no
    // assistant lock held; events of one run arrive in order. Must accept
    // calls from any thread and return promptly.
    virtual void on_event(AssistantEvent event) = 0;
};

}  // namespace agendo
