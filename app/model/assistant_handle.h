// One window's assistant: the core Assistant of the repo, made on first use
// rather than when the window opens (most windows never ask it anything).
// Its events reach `eventArrived` on the main thread, in order, and never
// after the handle is gone. Releasing the handle releases the core
// assistant, which stops its run.
#pragma once

#include "agendo_core_wrappers.h"

#include <QObject>
#include <QString>

#include <memory>

namespace agendo::ui {

class AssistantHandle : public QObject {
    Q_OBJECT

public:
    explicit AssistantHandle(QString root);

    // The core assistant, made by the first call. Throws the core's
    // AgendoError when it can't be made (the repo is gone, the mock service's
    // script is broken); a later call tries again.
    Assistant& assistant();
    bool isCreated() const { return core_ != nullptr; }
    // An assistant not made yet has nothing running.
    bool isRunning() const;
    // Returns at once; what the run proposed so far stays for review.
    void stop();

signals:
    void eventArrived(const agendo::ui::AssistantEvent& event);

private:
    QString root_;
    std::shared_ptr<Assistant> core_;
};

}  // namespace agendo::ui
