// The formatting of drawing blocks on its own, so that a slowdown there shows apart from the
// file system's share of the time.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "programfile/Format.h"
#include "programfile/NamesSeen.h"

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

// The same-name check's share of a drawing in a tree's walk: each name met once, ten a folder, at
// a folder's size and at an archive's.
void BM_NamesSeen(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> names(count);
  for (std::size_t i = 0; i < count; ++i) names[i] = "drawing-" + std::to_string(i) + ".asc";
  for (auto _ : state) {
    programfile::NamesSeen seen(true);
    bool isNew = false;
    for (std::size_t i = 0; i < count; ++i) {
      benchmark::DoNotOptimize(seen.Meet(names[i], static_cast<std::uint32_t>(i / 10), isNew));
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NamesSeen)->Arg(1000)->Arg(100000)->Arg(1000000);

// One folder's run: each name's fingerprint met by the table, and the table looked over for keys
// met twice once the folder is listed, as the generator does.
void BM_OneFolderNames(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> names(count);
  for (std::size_t i = 0; i < count; ++i) names[i] = "drawing-" + std::to_string(i) + ".asc";
  for (auto _ : state) {
    programfile::FolderNamesSeen seen;
    for (const std::string& name : names) seen.Meet(programfile::NamesSeen::Fingerprint(name));
    benchmark::DoNotOptimize(seen.Repeated());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OneFolderNames)->Arg(1000)->Arg(100000)->Arg(1000000);

}  // namespace

BENCHMARK_MAIN();
