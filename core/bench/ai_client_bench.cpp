// Corpus: a generated 10 MB event stream of content deltas shaped like the
// service's chunks (about 280 bytes each), read in 16 KiB pieces as the
// network delivers them; and a loopback server that answers with the headers
// of an event stream and then stays silent.
#include "../tests/ai/service/loopback_server.h"
#include "ai/service/provider.h"
#include "ai/service/sse.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <future>
#include <string>

namespace {

using namespace agendo::ai;

std::string event_stream_of(std::size_t bytes)
{
    std::string stream = ": OPENROUTER PROCESSING\n\n";
    for (int n = 0; stream.size() < bytes; ++n) {
        stream += R"(data: {"id":"gen-1733412345-AbCdEfGhIjKlMnOpQrSt","provider":"Example","model":"anthropic/claude-sonnet-5.5",)"
                  R"("object":"chat.completion.chunk","created":1733412345,"choices":[{"index":0,"delta":{"role":"assistant",)"
                  R"("content":"word )" +
                  std::to_string(n) + R"( grüße "},"finish_reason":null,"logprobs":null}]})" + "\n\n";
    }
    return stream + "data: {\"choices\":[],\"usage\":{\"cost\":0.0123}}\n\ndata: [DONE]\n\n";
}

void BM_ParseEventStream(benchmark::State& state)
{
    const std::string stream = event_stream_of(10 << 20);
    constexpr std::size_t piece = 16 << 10;
    std::size_t text_bytes = 0;
    for (auto _ : state) {
        SseAccumulator events;
        Utf8ChunkDecoder decoder;
        const TextCallback on_text = [&](std::string_view text) { text_bytes += text.size(); };
        for (std::size_t at = 0; at < stream.size(); at += piece)
            events.push(decoder.decode(std::string_view(stream).substr(at, piece)), on_text);
        benchmark::DoNotOptimize(events.finish());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * stream.size()));
}
BENCHMARK(BM_ParseEventStream)->Unit(benchmark::kMillisecond);

// From Stop to the turn's return, while the stream sends nothing.
void BM_StopSilentStream(benchmark::State& state)
{
    constexpr int turns = 100;
    std::vector<agendo::test::Reply> replies;
    for (int i = 0; i < turns; ++i) replies.push_back(agendo::test::event_stream("", false, /*stall=*/true));
    agendo::test::LoopbackServer server(std::move(replies));
    const Provider provider = Provider::real(server.base_url());
    std::size_t sent = 0;
    for (auto _ : state) {
        StopFlag stop;
        auto turn = std::async(std::launch::async, [&] {
            return provider.chat("key", {{"stream", true}}, [](std::string_view) {}, stop);
        });
        server.wait_for_requests(++sent);
        const auto start = std::chrono::steady_clock::now();
        stop.request_stop();
        turn.get();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_StopSilentStream)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);

}  // namespace
