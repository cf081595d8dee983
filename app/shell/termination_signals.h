// SIGTERM, SIGINT and SIGHUP as a Qt signal on the main thread, so that a
// session logout or a kill quits through the same path as the Quit command:
// everything saved, the session kept.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace agendo::ui {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // One instance per process; installs the handlers.
    explicit TerminationSignals(QObject* parent = nullptr);

signals:
    void terminationRequested();

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace agendo::ui
