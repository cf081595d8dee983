#include "bridge/queued_listeners.h"

#include <QMetaObject>

namespace agendo::ui {

ReceiverGuard::ReceiverGuard(QObject* receiver) : state_(std::make_shared<State>())
{
    state_->receiver = receiver;
    // Runs on the receiver's thread during its destruction, before Qt removes
    // the calls queued for it; the lambda keeps the state alive until then.
    QObject::connect(receiver, &QObject::destroyed, [state = state_] {
        std::lock_guard lock(state->mutex);
        state->receiver = nullptr;
    });
}

void ReceiverGuard::post(std::function<void()> call) const
{
    // Posting under the lock: the receiver can't be destroyed halfway through.
    std::lock_guard lock(state_->mutex);
    if (state_->receiver) QMetaObject::invokeMethod(state_->receiver, std::move(call), Qt::QueuedConnection);
}

}  // namespace agendo::ui
