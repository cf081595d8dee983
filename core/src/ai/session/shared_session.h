// The shared part of an assistant session: what the caller's handle and every
// task on the runtime hold. Locks, when nested, are taken in this order: the
// model lock, the state lock, the web-access lock. The state lock is never
// held across a request, a wait for the user or a listener call.
#pragma once

#include "ai/listener.h"
#include "ai/runtime/stop_flag.h"
#include "ai/service/provider.h"
#include "ai/session/state.h"
#include "repo/repo.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace agendo::ai {

class SharedSession {
public:
    SharedSession(std::shared_ptr<AgendoRepo> repo, Provider provider, std::shared_ptr<AssistantListener> listener,
                  const AiSettings& settings);

    const std::filesystem::path root;  // canonical
    const std::shared_ptr<AgendoRepo> repo;
    const Provider provider;

    // Serialises model choice and model switching; taken before `state_mutex`.
    std::mutex model_mutex;
    std::mutex state_mutex;
    State state;  // under `state_mutex`
    std::condition_variable running_cleared;
    // The stop flag of the latest run; `start` gives each run its own, so a
    // run of a renewed conversation stays stopped when the next run starts.
    std::shared_ptr<StopFlag> stop_flag;  // under `state_mutex`
    std::atomic<std::uint64_t> next_question_id{1};

    bool web_access() const;
    void set_web_access(bool on);

    // Records the event in the transcript and hands it to the listener on
    // the calling thread, with no lock held.
    void emit(AssistantEvent event);
    // As `emit` for a run of conversation `generation`: a run of an earlier
    // conversation records nothing, and of its events only Finished is delivered.
    void emit_for(std::uint64_t generation, AssistantEvent event);


private:
    const std::shared_ptr<AssistantListener> listener_;
    mutable std::mutex web_mutex_;
    bool web_access_;  // under `web_mutex_`
};

}  // namespace agendo::ai
