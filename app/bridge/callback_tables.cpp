/*
 * Turns whatever a callback body throws into a status and a text buffer, so no exception unwinds
 * into the core's frames.
 */
#include "bridge/callback_tables.h"

#include "bridge/core_call.h"

#include <QByteArray>

#include <exception>
#include <string>

namespace agendo::ui {

void runCallbackTableFunction(CallStatus* status, const std::function<void()>& body) noexcept
{
    std::string text;
    try {
        body();
        return;
    } catch (const BridgeInternalError& error) {
        // This handler must precede the one for std::exception, its base class, or what() would be
        // reported instead of plainText().
        text = error.plainText();
    } catch (const std::exception& error) {
        text = error.what();
    } catch (...) {
        text = "an exception of an unknown type";
    }
    status->code = CALL_STATUS_UNEXPECTED_ERROR;
    // makeByteBuffer stops the process when the core refuses the copy.
    status->errorBuf = makeByteBuffer({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace agendo::ui
