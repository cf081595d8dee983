#include "model/serial_worker.h"

#include "bridge/agendo_error.h"

namespace agendo::ui {

QString failureMessage(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AgendoError& error) {
        return error.msg();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("An unknown error occurred.");
    }
}

SerialWorker::SerialWorker(const QString& threadName) : worker_(new QObject)
{
    thread_.setObjectName(threadName);
    worker_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
}

SerialWorker::~SerialWorker()
{
    thread_.quit();
    thread_.wait();
}

void SerialWorker::post(std::function<void()> job)
{
    // Queued calls to one receiver run in the order they were posted.
    QMetaObject::invokeMethod(worker_, std::move(job), Qt::QueuedConnection);
}

void SerialWorker::deliver(std::function<void()> apply)
{
    // `home_` lives as long as this worker and the thread is joined before it goes,
    // so no result is ever posted to a destroyed receiver.
    QMetaObject::invokeMethod(&home_, std::move(apply), Qt::QueuedConnection);
}

}  // namespace agendo::ui
