// The formatting of drawing blocks on its own, so that a slowdown there shows apart from the
// file system's share of the time.

#include <benchmark/benchmark.h>

#include <string>

#include "programfile/Format.h"

namespace {

// As the generator writes them: the directory's part of the block made once.
void BM_AppendDrawingBlock(benchmark::State& state) {
  const std::string directory(static_cast<std::size_t>(state.range(0)), 'd');
  const std::string name = "drawing-0000001.asc";
  const programfile::DrawingBlocks blocks(directory, '/');
  std::string out;
  out.reserve(1 << 16);
  for (auto _ : state) {
    blocks.Append(out, name);
    if (out.size() >= (1 << 16)) out.clear();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(51 + directory.size() + name.size()));
}
BENCHMARK(BM_AppendDrawingBlock)->Arg(16)->Arg(100)->Arg(4096);

void BM_FindUnsafeByte(benchmark::State& state) {
  const std::string name(static_cast<std::size_t>(state.range(0)), 'a');
  for (auto _ : state) benchmark::DoNotOptimize(programfile::FindUnsafeByte(name));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FindUnsafeByte)->Arg(20)->Arg(255);

void BM_IsPlain(benchmark::State& state) {
  const std::string name(static_cast<std::size_t>(state.range(0)), 'a');
  for (auto _ : state) benchmark::DoNotOptimize(programfile::IsPlain(name));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IsPlain)->Arg(20)->Arg(255);

}  // namespace

BENCHMARK_MAIN();
