/*
 * Checks how a call status becomes a return value, an exception or the end of the process, and who
 * releases the error buffer. A table of cases feeds made-up statuses through makeCoreCall while a
 * BufferFreeSpy records releases. The code that ends the process has its own death test, since it
 * could not share the loop.
 */
#include "buffer_free_spy.h"

#include "bridge/agendo_error.h"
#include "bridge/core_call.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace agendo::ui;

namespace {

// Takes the length from the view, so zero bytes inside the text are kept.
ByteBuffer bytesBuffer(std::string_view text)
{
    return makeByteBuffer({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace

TEST(BridgeCallStatus, EachCodeEndsTheCallAndReleasesTheErrorBufferOnce)
{
    using Kind = BridgeInternalError::Kind;
    struct Case {
        const char* what;
        // Signed, so the case named code 255 is written as -1.
        std::int8_t code;
        // A function rather than a buffer, so each case makes its own just before it runs.
        std::function<ByteBuffer()> errorBuf;
        ErrorHandler handler;
        std::optional<Kind> kind;  // none: an AgendoError, or no error at all for code 0
        std::string description;
        // Whether the call itself must release the buffer. This also holds for a panic with an
        // empty ByteBuffer, where one release of a null pointer is expected, but not for success.
        bool released;
    };
    // The explicit lengths 12 and 8 are needed because those literals start with a zero byte, at
    // which a plain C string would end.
    const Case cases[] = {
        {"success", 0, [] { return ByteBuffer{}; }, agendoErrorHandler, std::nullopt, "", false},
        {"declared error", 1, [] { return bytesBuffer(std::string("\0\0\0\3\0\0\0\4gone", 12)); },
         agendoErrorHandler, std::nullopt, R"(Agendo_Scoutry.AgendoError.NotFound(msg: "gone"))", true},
        {"declared error that does not lift", 1, [] { return bytesBuffer(std::string("\0\0\0\6\0\0\0\0", 8)); },
         agendoErrorHandler, Kind::unexpectedEnumCase, "Raw enum value doesn't match any cases", true},
        {"error without a handler", 1, [] { return bytesBuffer("x"); }, nullptr, Kind::unexpectedCallError,
         "CALL_ERROR but no errorClass specified", true},
        {"panic", 2, [] { return bytesBuffer("Failed to convert arg 'folder': bad"); }, agendoErrorHandler,
         Kind::corePanic, "Failed to convert arg 'folder': bad", true},
        {"panic with an empty message", 2, [] { return bytesBuffer(""); }, nullptr, Kind::corePanic,
         "The core panicked without a message", true},
        {"panic without a buffer", 2, [] { return ByteBuffer{}; }, nullptr, Kind::corePanic,
         "The core panicked without a message", true},
        {"code 4", 4, [] { return bytesBuffer("left alone"); }, agendoErrorHandler, Kind::unexpectedCallStatusCode,
         "The call status carried an unexpected code", false},
        {"code 255", -1, [] { return bytesBuffer("left alone"); }, nullptr, Kind::unexpectedCallStatusCode,
         "The call status carried an unexpected code", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ByteBuffer errorBuf = c.errorBuf();
        BufferFreeSpy spy;
        std::string description;
        std::optional<Kind> kind;
        // Plays the part of a core function: it fills in the status and returns 7, which must
        // reach the caller only for code 0.
        const auto call = [&](CallStatus* status) {
            status->code = c.code;
            status->errorBuf = errorBuf;
            return 7;
        };
        try {
            EXPECT_EQ(makeCoreCall(call, c.handler), 7);
        } catch (const BridgeInternalError& error) {
            kind = error.kind();
            description = error.what();
        } catch (const AgendoError& error) {
            // One row alone leads here, so the expected error is written out. `kind` stays empty,
            // which the comparison below tells apart from the internal errors.
            EXPECT_EQ(error, AgendoError(AgendoError::Kind::NotFound, "gone"));
            description = error.what();
        }
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(description, c.description);
        EXPECT_EQ(spy.freed(), c.released ? std::vector<const void*>{errorBuf.data} : std::vector<const void*>{});
        // Codes that leave the buffer alone make the test its owner. Freeing it after the
        // comparison keeps this clean-up from being taken for a release by the call.
        if (!c.released) deallocate(errorBuf);
    }
}

TEST(BridgeCallStatusDeathTest, CancelledStopsTheProcess)
{
    // The threadsafe style runs the test binary anew for the child process instead of continuing
    // in a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(checkCallStatus(CallStatus{3, {}}, nullptr), "Fatal error: Cancellation not supported yet");
}
