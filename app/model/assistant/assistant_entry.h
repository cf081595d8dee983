// One row of the assistant's transcript: the user's message, a streamed
// reply, a tool's activity, a notice, an error or a set of questions.
#pragma once

#include "agendo_core_types.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace agendo::ui {

struct AssistantEntry {
    enum class Kind { user, assistant, tool, notice, error, questions };

    QUuid id = QUuid::createUuid();
    Kind kind = Kind::notice;
    QString text;
    QList<AskQuestion> questions;
    // The core's request id of a questions row, else 0.
    std::uint64_t requestID = 0;
    bool answered = false;
    // The core's description of an error row made from an Error event.
    std::optional<AiErrorInfo> error;

    bool operator==(const AssistantEntry&) const = default;
};

}  // namespace agendo::ui
