// Calls through the generated wrappers and C entry points: core_version of
// the shared core, and test-only entry points that run the same generated
// core code against test functions.
#include "agendo_core_wrappers.h"
#include "bridge_testing_entry_points.h"
#include "bridge_testing_wrappers.h"
#include "buffer_free_spy.h"

#include "bridge/agendo_error.h"
#include "bridge/core_call.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>

using namespace agendo::ui;

// Compares the version reported by the loaded core with the one built into the test.
TEST(BridgeEndToEnd, CoreVersion)
{
    EXPECT_EQ(initializationResult(), InitializationResult::ok);
    EXPECT_EQ(coreVersion(), QString(AGENDO_VERSION));
}

TEST(BridgeEndToEnd, EveryChecksumExportMatchesTheApplication)
{
    // RTLD_NOLOAD yields a handle only for a library that is already loaded, so the checks run
    // against the core this process uses and not a fresh copy.
    void* core = dlopen(AGENDO_CORE_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(core, nullptr) << "the shared core is not loaded";
    // With an empty table the loop below would pass without checking anything.
    ASSERT_FALSE(linkedCoreContract.checksums.empty());
    for (const ChecksumCheck& check : linkedCoreContract.checksums) {
        SCOPED_TRACE(check.function);
        const auto exported = reinterpret_cast<std::uint16_t (*)()>(dlsym(core, check.function));
        // Stops here for a missing export, since calling a null pointer would crash.
        ASSERT_NE(exported, nullptr);
        EXPECT_EQ(exported(), check.expected);
    }
    const auto version = reinterpret_cast<std::uint32_t (*)()>(dlsym(core, "ffi_agendo_core_contract_version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), expectedContractVersion);
    // The dlopen above added a reference even without loading, and this gives it back.
    dlclose(core);
}

TEST(BridgeEndToEnd, ValuesRoundTrip)
{
    // More than a million characters, some of them longer than one byte in UTF-8, so byte length
    // and character count differ.
    const QString big = QString("crème brûlée ✓ ").repeated(70000);
    for (const QString& text : {QString(), QString("a"), QStringLiteral("héllo\n✓"), big}) {
        EXPECT_EQ(testingEcho(text), text);
    }
    EXPECT_EQ(testingEchoOptional(std::nullopt), std::nullopt);
    // An empty string that is present must not come back as a missing one.
    EXPECT_EQ(testingEchoOptional(QString()), QString());
    EXPECT_EQ(testingEchoStrings({"x", "", "✓"}), QList<QString>({"x", "", "✓"}));
    EXPECT_EQ(testingEchoStrings({}), QList<QString>());
    // 258 has different low bytes, 1 and 2, so swapped byte order would show; 4294967295 is the
    // largest 32-bit value.
    EXPECT_EQ(testingEchoNumbers({0, 258, 4294967295u}), QList<std::uint32_t>({0, 258, 4294967295u}));
    // The third value is the largest of 64 bits and the fourth is negative, so a lost width or
    // sign would change the text.
    EXPECT_EQ(testingDescribe(true, 7, 18446744073709551615u, -5, 0.5), "true 7 18446744073709551615 -5 0.5");
    EXPECT_TRUE(testingNegate(false));
    EXPECT_FALSE(testingNegate(true));
    // Zero bytes must be counted, not taken for the end of the data.
    EXPECT_EQ(testingByteCount(QByteArray(3, '\0')), 3u);
}

TEST(BridgeEndToEnd, DeclaredErrorsAreThrownWithTheirCaseAndMessage)
{
    using Kind = AgendoError::Kind;
    // Each case travels as its number and must come back as the same case, so this also checks
    // that both sides declare the kinds in the same order.
    for (Kind kind : {Kind::Io, Kind::InvalidName, Kind::NotFound, Kind::AlreadyExists, Kind::Invalid}) {
        BufferFreeSpy spy;
        try {
            testingFail(std::uint32_t(kind), QStringLiteral("“x” isn't here"));
            ADD_FAILURE() << "no error";
        } catch (const AgendoError& error) {
            EXPECT_EQ(error, AgendoError(kind, QStringLiteral("“x” isn't here")));
        }
        EXPECT_EQ(spy.freed().size(), 1u);  // the error buffer; the argument buffer went to the core
    }
}

// Calls the C entry points directly. The wrappers cannot pass malformed arguments, and those
// without declared errors end the process instead of throwing.
TEST(BridgeEndToEnd, UnexpectedFailuresArriveAsCorePanic)
{
    // Used inside the calls, so that each one gets a new argument buffer to hand to the core.
    const auto text = [](const char* s) { return FfiConverterString::lower(s); };
    struct Case {
        const char* what;
        std::function<ByteBuffer(CallStatus*)> call;
        BridgeInternalError::Kind kind;
        std::string description;
    };
    using Kind = BridgeInternalError::Kind;
    // Malformed arguments are reported like panics, with the argument's name in the message. In
    // the leftover row the first four bytes are read as an empty list, and the fifth remains,
    // hence "count: 1".
    const Case cases[] = {
        {"panic with a text", [&](CallStatus* s) { return agendo_core_fn_func_testing_panic(text("it broke"), s); },
         Kind::corePanic, "it broke"},
        {"panic with another payload",
         [&](CallStatus* s) {
             // This entry point returns nothing, so an empty buffer is returned to give the rows
             // one common signature.
             agendo_core_fn_func_testing_panic_without_text(s);
             return ByteBuffer{};
         },
         Kind::corePanic, "Unknown panic!"},
        {"error the entry point does not declare",
         [&](CallStatus* s) { return agendo_core_fn_func_testing_fail_undeclared(text("surprise"), s); },
         Kind::corePanic, "surprise"},
        {"bad optional tag",
         [&](CallStatus* s) { return agendo_core_fn_func_testing_echo_optional(makeByteBuffer(std::vector<std::uint8_t>{2}), s); },
         Kind::corePanic, "Failed to convert arg 'value': unexpected tag byte for Option"},
        {"bytes left over",
         [&](CallStatus* s) {
             return agendo_core_fn_func_testing_echo_numbers(makeByteBuffer(std::vector<std::uint8_t>{0, 0, 0, 0, 1}), s);
         },
         Kind::corePanic, "Failed to convert arg 'values': junk data left in buffer after lifting (count: 1)"},
        {"Boolean 2",
         [&](CallStatus* s) {
             // The C function takes a number where the wrapper takes a bool, which is why 2 can be
             // sent only here.
             agendo_core_fn_func_testing_negate(2, s);
             return ByteBuffer{};
         },
         Kind::corePanic, "Failed to convert arg 'flag': unexpected byte for Boolean"},
        {"code 1 without an error handler",
         [&](CallStatus* s) {
             // testing_fail declares its error, so the failure is reported as code 1 and not as a
             // panic.
             agendo_core_fn_func_testing_fail(3, text("gone"), s);
             return ByteBuffer{};
         },
         Kind::unexpectedCallError, "CALL_ERROR but no errorClass specified"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BufferFreeSpy spy;
        try {
            // No error handler is given, so even a declared error must end as a
            // BridgeInternalError.
            const ByteBuffer result = makeCoreCall(c.call);
            ADD_FAILURE() << "no error";
            // Reached only when the expected error did not come; the result then belongs to the
            // test.
            deallocate(result);
        } catch (const BridgeInternalError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(error.what(), c.description);
        }
        // One release, that of the error buffer. Argument buffers went to the core and are not
        // released from this side, even when the core rejects them.
        EXPECT_EQ(spy.freed().size(), 1u);
    }
}

// Such wrappers have no error to throw to their caller, so a panic in the core ends the process
// with its message on stderr, where EXPECT_DEATH looks for the text.
TEST(BridgeEndToEndDeathTest, AWrapperWithoutDeclaredErrorsStopsOnAnyFailure)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(testingPanic("it broke"), "Fatal error: it broke");
    EXPECT_DEATH(testingPanicWithoutText(), "Fatal error: Unknown panic!");
}
