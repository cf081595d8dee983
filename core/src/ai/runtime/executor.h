// The assistant's runtime: two worker threads that run spawned tasks in
// order of submission, and timers that run a task after a delay unless
// cancelled first. A run occupies one worker for its whole length (it blocks
// on the network and on the user's answers, both interruptible by its
// StopFlag); the second worker serves the model-setting task beside it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace agendo::ai {

// A scheduled task. `cancel` keeps it from starting; dropping the handle
// leaves it scheduled.
class Timer {
public:
    Timer() = default;
    // True when the task had not started and now never will.
    bool cancel();

private:
    friend class Executor;
    struct State;
    explicit Timer(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

class Executor {
public:
    static constexpr std::size_t worker_count = 2;

    // Starts the workers, each named `thread_name` (at most 15 bytes, the
    // Linux limit). Throws std::system_error when a thread can't be started
    // and std::invalid_argument for a longer name.
    explicit Executor(const std::string& thread_name);
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;
    // Drops the tasks and timers that haven't started and waits for the
    // running ones: stop their work (StopFlag) before releasing the runtime.
    ~Executor();

    void spawn(std::function<void()> task);
    Timer schedule_after(std::chrono::steady_clock::duration delay, std::function<void()> task);

private:
    void work();
    void shut_down();

    std::mutex mutex_;
    std::condition_variable wake_;
    bool shutting_down_ = false;
    std::deque<std::function<void()>> ready_;
    // By deadline, then by order of scheduling.
    std::multimap<std::chrono::steady_clock::time_point, std::shared_ptr<Timer::State>> timers_;
    std::vector<std::thread> workers_;
};

}  // namespace agendo::ai
