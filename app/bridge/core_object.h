// The base of the application's wrappers of core objects. A wrapper owns one
// reference to its core object (its handle) from construction to destruction
// and never changes it; each call into the core is given a clone of it, which
// the core releases when the call ends. Share a wrapper through
// std::shared_ptr: all holders then share its one reference.
//
// The classes are open for subclassing, and clonePointer() and every method
// are virtual, so test doubles can stand in for the core; a double built with
// NoPointer holds no handle and must override every method it lets be called.
#pragma once

#include "agendo_core.h"
#include "bridge/byte_reader.h"
#include "bridge/byte_writer.h"

#include <cstdint>
#include <memory>

namespace agendo::ui {

// The entry points that clone and free the handles of one object kind.
struct HandleFunctions {
    void* (*clone)(void* handle, CallStatus* status);
    void (*free)(void* handle, CallStatus* status);
};

class CoreObject {
public:
    // Selects the constructor that holds no handle.
    struct NoPointer {};

    CoreObject(const CoreObject&) = delete;
    CoreObject& operator=(const CoreObject&) = delete;
    // Frees the handle; stops the process if the core refuses.
    virtual ~CoreObject();

    // A new reference for one call or lowering. Stops the process when this
    // wrapper holds no handle or the core refuses the clone.
    virtual void* clonePointer() const;

protected:
    // Takes over the reference that `handle` carries, without cloning it.
    CoreObject(const HandleFunctions& functions, void* handle) : functions_(functions), pointer_(handle) {}
    CoreObject(const HandleFunctions& functions, NoPointer) : functions_(functions), pointer_(nullptr) {}

private:
    const HandleFunctions& functions_;
    void* const pointer_;
};

// The converter of an object type: its value is the wrapper, its C form a handle.
template <class Class>
struct FfiConverterObject {
    using FfiType = void*;
    using Value = std::shared_ptr<Class>;

    // A wrapper of the class itself that owns `handle`.
    static Value lift(void* handle) { return std::make_shared<Class>(handle); }
    // A clone for the core to consume.
    static void* lower(const Value& value) { return value->clonePointer(); }

    static Value read(ByteReader& reader)
    {
        const auto handle = reader.readInt<std::uint64_t>();
        if (handle == 0) throw BridgeInternalError(BridgeInternalError::Kind::unexpectedNullPointer);
        return lift(reinterpret_cast<void*>(std::uintptr_t(handle)));
    }

    static void write(const Value& value, ByteWriter& writer)
    {
        writer.writeInt(std::uint64_t(reinterpret_cast<std::uintptr_t>(lower(value))));
    }
};

}  // namespace agendo::ui
