/*
 * Takes the place of the core's buffer release function, notes the data pointer while a spy lives,
 * and forwards the call to the real function.
 */
#include "buffer_free_spy.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace agendo::ui {
namespace {

std::mutex lock;
bool recording = false;
std::vector<const void*> released;

using FreeFunction = void (*)(ByteBuffer, CallStatus*);

// RTLD_NEXT skips the definition in this binary; an ordinary lookup could find that one and
// recurse forever. The static keeps the result of the first lookup.
FreeFunction coreFree()
{
    static const auto function = reinterpret_cast<FreeFunction>(dlsym(RTLD_NEXT, "ffi_agendo_core_buffer_free"));
    if (!function) {
        std::fputs("ffi_agendo_core_buffer_free not found in the shared core\n", stderr);
        std::abort();
    }
    return function;
}

}  // namespace

BufferFreeSpy::BufferFreeSpy()
{
    const std::lock_guard guard(lock);
    recording = true;
    // Clearing at the start keeps releases seen by an earlier spy out of this one.
    released.clear();
}

BufferFreeSpy::~BufferFreeSpy()
{
    const std::lock_guard guard(lock);
    recording = false;
}

std::vector<const void*> BufferFreeSpy::freed() const
{
    const std::lock_guard guard(lock);
    return released;
}

}  // namespace agendo::ui

extern "C" void ffi_agendo_core_buffer_free(ByteBuffer buffer, CallStatus* status)
{
    using namespace agendo::ui;
    {
        // The lock covers the list only and is gone before the core is called.
        const std::lock_guard guard(lock);
        if (recording) released.push_back(buffer.data);
    }
    coreFree()(buffer, status);
}
