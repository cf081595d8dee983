// One application process per user and data folder, so two processes never
// autosave one repo: a later launch hands its paths to the running process
// over a local socket and exits.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace agendo::ui {

class SingleInstance : public QObject {
    Q_OBJECT

public:
    // A socket path in XDG_RUNTIME_DIR (else the temporary folder) named after
    // the data folder, so separate data folders (tests) get separate processes.
    static QString socketPathFor(const QString& dataFolder);

    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Hands `paths` (absolute) to the running process and answers true, or
    // starts serving as the running process and answers false. A socket of
    // another user is never talked to: this process then runs on its own.
    bool forwardOrServe(const QStringList& paths);
    bool isServing() const;

signals:
    // Another launch's paths, sent from the event loop once it has its answer; empty when it
    // named none.
    void pathsReceived(const QStringList& paths);

private:
    bool forward(const QStringList& paths);
    void serve();
    void readMessage(QLocalSocket& client);

    QString socketPath_;
    QLocalServer* server_ = nullptr;
};

}  // namespace agendo::ui
