// What a library message costs: printf straight to the stream, the same
// text through CNmessage to the terminal, and into a sink. The standard
// error stream is sent to /dev/null so that the terminal costs nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "input/message.h"

namespace {

class Counting : public CNmessage_sink {
public:
    void message(CNseverity, CNchannel, std::string_view text) override { bytes += text.size(); }
    std::size_t bytes = 0;
};

void BM_fprintf(benchmark::State &state)
{
    int line = 0;
    for (auto _ : state)
        std::fprintf(stderr, "   warning (line %3d) %8s: need %d items\n", ++line, "CURVE2D", 2);
}
BENCHMARK(BM_fprintf);

void BM_message_terminal(benchmark::State &state)
{
    int line = 0;
    for (auto _ : state)
        CNmessage(CNseverity::warning, CNchannel::err, "   warning (line %3d) %8s: need %d items\n",
                  ++line, "CURVE2D", 2);
}
BENCHMARK(BM_message_terminal);

void BM_message_sink(benchmark::State &state)
{
    Counting sink;
    CNmessage_scope scope(&sink);
    int line = 0;
    for (auto _ : state)
        CNmessage(CNseverity::warning, CNchannel::err, "   warning (line %3d) %8s: need %d items\n",
                  ++line, "CURVE2D", 2);
    benchmark::DoNotOptimize(sink.bytes);
}
BENCHMARK(BM_message_sink);

// a text longer than the formatting buffer: formatted into a string
void BM_message_sink_long(benchmark::State &state)
{
    Counting sink;
    CNmessage_scope scope(&sink);
    const std::string name(2000, 'n');
    for (auto _ : state)
        CNmessage(CNseverity::error, CNchannel::err, "cat : couldn't open file %s\n", name.c_str());
    benchmark::DoNotOptimize(sink.bytes);
}
BENCHMARK(BM_message_sink_long);

} // namespace

int main(int argc, char **argv)
{
    if (!std::freopen("/dev/null", "w", stderr))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
