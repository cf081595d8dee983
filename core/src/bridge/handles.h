// Core objects lent across the call interface as handles. A handle stands for
// exactly one reference; the application clones one for every call, and the
// entry point releases it when the call ends, so a call never changes the
// count the application accounts for.
//
// Shared<T> is the reference of a concrete object (repo, watcher, assistant).
// Its heap block is the strong count followed by the slot holding the object,
// and the handle is the slot's address: every handle of one object is the
// same address, clone is an atomic increment and free an atomic decrement.
// The core keeps no reference of its own, so the object goes with the last
// handle (or with the call still running on it).
//
// ListenerCell<I> holds a listener implemented in the core: the handle is a
// cell of its own holding one shared reference, so a clone is a new cell.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

namespace agendo::bridge {

// The failure of a free or a method given a null handle (a panic for the call status).
[[noreturn]] inline void refuse_null_handle()
{
    throw std::invalid_argument("assertion failed: !ptr.is_null()");
}

template <class T>
class Shared {
public:
    // A new block holding `object` with a count of 1.
    explicit Shared(std::shared_ptr<T> object) : slot_(allocate(std::move(object))) {}
    // Takes over the reference that `handle` carries; never fails.
    static Shared adopt(void* handle) noexcept { return Shared(static_cast<std::shared_ptr<T>*>(handle)); }

    Shared(const Shared& other) noexcept : slot_(static_cast<std::shared_ptr<T>*>(clone(other.slot_))) {}
    Shared(Shared&& other) noexcept : slot_(std::exchange(other.slot_, nullptr)) {}
    Shared& operator=(Shared other) noexcept
    {
        std::swap(slot_, other.slot_);
        return *this;
    }
    ~Shared()
    {
        if (slot_) release(slot_);
    }

    // False for an adopted null handle, which owns nothing.
    explicit operator bool() const noexcept { return slot_ != nullptr; }

    // Hands the reference over as a handle.
    void* into_handle() && { return std::exchange(slot_, nullptr); }

    T* operator->() const { return slot_->get(); }
    T& operator*() const { return **slot_; }
    // The references alive now: the handles outside the core and the calls in progress.
    std::size_t strong_count() const { return count(slot_).load(std::memory_order_relaxed); }

    static void* clone(void* handle)
    {
        // No null check: the application never clones null.
        if (count(handle).fetch_add(1, std::memory_order_relaxed) > std::size_t(PTRDIFF_MAX)) std::abort();
        return handle;
    }

    static void free(void* handle)
    {
        if (!handle) refuse_null_handle();
        release(handle);
    }

private:
    using Count = std::atomic<std::size_t>;
    static_assert(alignof(std::shared_ptr<T>) <= sizeof(Count) && alignof(Count) <= sizeof(Count));

    explicit Shared(std::shared_ptr<T>* slot) noexcept : slot_(slot) {}

    static std::shared_ptr<T>* allocate(std::shared_ptr<T> object)
    {
        auto* block = static_cast<std::byte*>(::operator new(sizeof(Count) + sizeof(std::shared_ptr<T>)));
        new (block) Count(1);
        return new (block + sizeof(Count)) std::shared_ptr<T>(std::move(object));
    }

    static Count& count(void* handle)
    {
        return *std::launder(reinterpret_cast<Count*>(static_cast<std::byte*>(handle) - sizeof(Count)));
    }

    static void release(void* handle) noexcept
    {
        // Acquire as well: every write made through the other references happens before the object goes.
        if (count(handle).fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        static_cast<std::shared_ptr<T>*>(handle)->~shared_ptr();
        count(handle).~Count();
        ::operator delete(static_cast<std::byte*>(handle) - sizeof(Count));
    }

    std::shared_ptr<T>* slot_;
};

template <class T>
void refuse_null_handle(const Shared<T>& handle)
{
    if (!handle) refuse_null_handle();
}

// The object of a constructor named `new`: the class's static create() where
// it has one (a class whose objects exist only in a shared_ptr), else its own
// constructor.
template <class T, class... Args>
std::shared_ptr<T> make_object(Args&&... args)
{
    if constexpr (requires { T::create(std::forward<Args>(args)...); }) {
        return T::create(std::forward<Args>(args)...);
    } else {
        return std::make_shared<T>(std::forward<Args>(args)...);
    }
}

// A constructor's or function's new object as a handle.
template <class T>
void* lower_object(std::shared_ptr<T> object)
{
    return Shared<T>(std::move(object)).into_handle();
}

template <class T>
void* lower_object(Shared<T> object)
{
    return std::move(object).into_handle();
}

template <class I>
struct ListenerCell {
    using Cell = std::shared_ptr<I>;
    static_assert(sizeof(Cell) == 16 && alignof(Cell) == 8, "a cell is two words");

    static void* lower(std::shared_ptr<I> listener) { return new Cell(std::move(listener)); }

    // The cell's reference; the cell itself is released first.
    static std::shared_ptr<I> take(void* handle)
    {
        if (!handle) refuse_null_handle();
        auto* cell = static_cast<Cell*>(handle);
        std::shared_ptr<I> listener = std::move(*cell);
        delete cell;
        return listener;
    }

    static void* clone(void* handle) { return new Cell(*static_cast<Cell*>(handle)); }

    static void free(void* handle)
    {
        if (!handle) refuse_null_handle();
        take(handle);
    }
};

}  // namespace agendo::bridge
