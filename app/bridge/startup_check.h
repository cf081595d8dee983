// The once-per-process check that the core library loaded into the process is
// the one this application's bindings were generated for: the contract
// version of the call protocol first, then the checksum of every entry point.
// Every call into the core passes it first; a mismatch stops the process
// before any entry point runs.
#pragma once

#include "agendo_core.h"

#include <cstdint>
#include <mutex>
#include <span>

namespace agendo::ui {

inline constexpr std::uint32_t expectedContractVersion = AGENDO_CORE_CONTRACT_VERSION;

enum class InitializationResult : std::uint8_t { ok = 0, contractVersionMismatch = 1, checksumMismatch = 2 };

struct ChecksumCheck {
    const char* function;  // the core's exported checksum function
    std::uint16_t (*checksum)();
    std::uint16_t expected;
};

// What the check reads from a core, and how the application's callback
// tables are registered with it once the check has passed.
struct CoreContract {
    std::uint32_t (*contractVersion)();
    std::span<const ChecksumCheck> checksums;
    void (*registerCallbacks)() = nullptr;
};

// Compares `core` with what this application was built for, stopping at the
// first difference; no checksum is read when the version differs.
InitializationResult verifyCore(const CoreContract& core);

// Runs verifyCore once, on the first thread that asks, and registers the
// callback tables when it passed; threads that ask meanwhile wait for its
// result, later ones only read it.
class StartupCheck {
public:
    constexpr explicit StartupCheck(const CoreContract* core) : core_(core) {}

    InitializationResult result();
    // Stops the process unless the result is ok.
    void ensure();
    // Before the first result only.
    void useCore(const CoreContract* core) { core_ = core; }

private:
    const CoreContract* core_;
    std::once_flag once_;
    InitializationResult result_ = InitializationResult::ok;
};

// The process's check against the linked core; needs no explicit call, since
// every call driver runs it, but may be called to check earlier.
void ensureAgendoCoreInitialized();
InitializationResult initializationResult();

// Lets a test process meet another core; only before its first call.
void useCoreContractForTesting(const CoreContract& core);

}  // namespace agendo::ui
