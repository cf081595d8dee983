// Records the buffers the application hands back to the core. The test binary
// defines ffi_agendo_core_buffer_free itself, so every release the bridge
// makes passes here before it reaches the shared core.
#pragma once

#include "agendo_core.h"

#include <vector>

namespace agendo::ui {

// Records while it lives; one at a time.
class BufferFreeSpy {
public:
    BufferFreeSpy();
    ~BufferFreeSpy();
    BufferFreeSpy(const BufferFreeSpy&) = delete;
    BufferFreeSpy& operator=(const BufferFreeSpy&) = delete;

    // The data pointers released so far, in order (null for the empty buffer).
    std::vector<const void*> freed() const;
};

}  // namespace agendo::ui
