// Runs blocking calls one after another on a thread of its own and hands each
// result back to the thread that made the worker, in the same order: a read
// never overtakes the save before it. The key store answers over D-Bus and the
// settings file is on disk, so neither may block the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <variant>

namespace agendo::ui {

// What a failure says to the user: an AgendoError's message, else the exception's text.
QString failureMessage(std::exception_ptr failure);

// A call's value, or the message of its failure.
template <class Value>
struct Outcome {
    std::optional<Value> value;
    QString error;
    bool ok() const { return value.has_value(); }
};

template <class Job>
using JobValue = std::conditional_t<std::is_void_v<std::invoke_result_t<Job&>>, std::monostate,
                                    std::invoke_result_t<Job&>>;

template <class Job>
Outcome<JobValue<Job>> attempt(Job& job)
{
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Job&>>) {
            job();
            return {std::monostate(), {}};
        } else {
            return {job(), {}};
        }
    } catch (...) {
        return {std::nullopt, failureMessage(std::current_exception())};
    }
}

class SerialWorker {
public:
    explicit SerialWorker(const QString& threadName);
    // Waits for the job that runs; jobs not yet started, and results not yet
    // applied, are dropped.
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Runs `job` after every job handed over before it, then `apply` with its
    // Outcome on the worker's home thread.
    template <class Job, class Apply>
    void run(Job job, Apply apply)
    {
        ++unfinished_;
        post([this, job = std::move(job), apply = std::move(apply)]() mutable {
            deliver([this, outcome = attempt(job), apply = std::move(apply)]() mutable {
                --unfinished_;
                apply(std::move(outcome));
            });
        });
    }

    // Jobs handed over whose results have not been applied yet.
    int unfinished() const { return unfinished_; }

private:
    void post(std::function<void()> job);
    void deliver(std::function<void()> apply);

    QThread thread_;
    QObject* worker_;
    QObject home_;
    // Home thread only.
    int unfinished_ = 0;
};

}  // namespace agendo::ui
