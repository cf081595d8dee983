// What the window asks of its assistant before it closes or switches repos:
// whether a run is in progress, and to stop it. The assistant panel provides
// it; a window without one has nothing running.
#pragma once

namespace agendo::ui {

class AssistantRunner {
public:
    virtual ~AssistantRunner() = default;
    virtual bool isRunning() const = 0;
    // Returns at once; proposals made so far stay for review.
    virtual void stop() = 0;
};

}  // namespace agendo::ui
