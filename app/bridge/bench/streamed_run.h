// The scripted run of the streamed-run benchmarks: a repo, a private
// configuration folder and a mock script whose one chat answer is
// "w0 w1 … w9999", which the mock service streams one word at a time, set in
// the environment of both copies of the core.
#pragma once

#include "fixtures.h"

#include <string>

inline constexpr int deltaCount = 10'000;

struct StreamedRunSetup {
    StreamedRunSetup()
    {
        std::string words;
        for (int i = 0; i < deltaCount; ++i) words += (i ? " w" : "w") + std::to_string(i);
        folder.put("repo/spec.md", "# Spec\n");
        folder.put("mock.json", R"({"models":{"data":[
            {"id":"anthropic/claude-sonnet-5.5","name":"Claude Sonnet 5.5","created":300,
             "pricing":{"prompt":"0.000003","completion":"0.000015"}}]},
            "responses":[{"text":")" + words + R"("}]})");
    }
    std::string repo() const { return (folder.path() / "repo").string(); }

    agendo::test::TempFolder folder{"assistant-bench"};
    agendo::test::ScopedEnv keyring{"AGENDO_SCOUTRY_KEYRING", "off"};
    agendo::test::ScopedEnv config{"AGENDO_SCOUTRY_CONFIG_DIR", (folder.path() / "config").string()};
    agendo::test::ScopedEnv mock{"AGENDO_SCOUTRY_AI_MOCK", (folder.path() / "mock.json").string()};
};

