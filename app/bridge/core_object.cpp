/*
 * Clones and frees a wrapper's single handle through its function table; a failure in either ends
 * the process.
 */
#include "bridge/core_object.h"

#include "bridge/core_call.h"
#include "bridge/fatal.h"

namespace agendo::ui {

CoreObject::~CoreObject()
{
    // A wrapper built with NoPointer has nothing to free.
    if (!pointer_) return;
    fatalOnThrow([&] { makeCoreCall([&](CallStatus* status) { functions_.free(pointer_, status); }); });
}

void* CoreObject::clonePointer() const
{
    if (!pointer_) fatalError("A core object made without a handle was passed to the core");
    return fatalOnThrow(
        [&] { return makeCoreCall([&](CallStatus* status) { return functions_.clone(pointer_, status); }); });
}

}  // namespace agendo::ui
