/*
 * Holds the process's one check in a static object and runs the comparison through it. The entry
 * functions at the end share that object, and so its stored result; another core set for a test
 * counts only if set before either of them runs.
 */
#include "bridge/startup_check.h"

#include "agendo_core_wrappers.h"
#include "bridge/fatal.h"

namespace agendo::ui {
namespace {

// Constant initialisation has this ready before dynamic initialisers run, so a static's
// constructor may already call the core.
constinit StartupCheck processCheck(&linkedCoreContract);

}  // namespace

InitializationResult verifyCore(const CoreContract& core)
{
    if (core.contractVersion() != expectedContractVersion) return InitializationResult::contractVersionMismatch;
    for (const ChecksumCheck& check : core.checksums) {
        if (check.checksum() != check.expected) return InitializationResult::checksumMismatch;
    }
    return InitializationResult::ok;
}

InitializationResult StartupCheck::result()
{
    // If the lambda threw, the flag would stay unset and the next caller would run it again.
    std::call_once(once_, [this] {
        result_ = verifyCore(*core_);
        if (result_ == InitializationResult::ok && core_->registerCallbacks) core_->registerCallbacks();
    });
    return result_;
}

void StartupCheck::ensure()
{
    // The messages start with the generator's name: rebuilding regenerates both halves.
    switch (result()) {
    case InitializationResult::ok: return;
    case InitializationResult::contractVersionMismatch:
        fatalError("bridgegen contract version mismatch: try cleaning and rebuilding your project");
    case InitializationResult::checksumMismatch:
        fatalError("bridgegen API checksum mismatch: try cleaning and rebuilding your project");
    }
}

void ensureAgendoCoreInitialized()
{
    processCheck.ensure();
}

InitializationResult initializationResult()
{
    return processCheck.result();
}

void useCoreContractForTesting(const CoreContract& core)
{
    processCheck.useCore(&core);
}

}  // namespace agendo::ui
