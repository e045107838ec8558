// CArc::Find over a 10,000-member index: sequential names (one comparison each from the last
// hit), random names, and misses (all four passes).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "archive/arc.h"
#include "tools/writers/vkp_writer.h"

namespace {

constexpr int kMembers = 10000;

// The zero fill makes each name 11 characters long and puts the names in the same order as their
// numbers: 7 gives "cg00007.abm", which comes before "cg00010.abm". The members are added in this
// order too.
std::string member_name(int i) {
  char b[32];
  std::snprintf(b, sizeof b, "cg%05d.abm", i);
  return b;
}

// Builds the archive on the first call and hands the same one to each later caller. The benchmarks
// call it before their timing loops, so writing and opening the file is not part of a measured
// time.
CArc& archive() {
  static CArc arc;
  static bool made = false;
  if (!made) {
    std::vector<VkpMember> m;
    for (int i = 0; i < kMembers; ++i) m.push_back({member_name(i), {uint8_t(i)}});
    std::vector<uint8_t> b;
    std::string why;
    WriteVkp(m, &b, &why);
    std::string path = (std::filesystem::temp_directory_path() / ("qor_bench_" + std::to_string(getpid()) + ".vkp")).string();
    // The stream is a temporary that ends with this statement, so the file is flushed and closed
    // before Open reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    arc.Open(path.c_str(), 0);
    std::filesystem::remove(path);
    made = true;
  }
  return arc;
}

void BM_FindSequential(benchmark::State& state) {
  CArc& arc = archive();
  std::vector<std::string> names;
  for (int i = 0; i < kMembers; ++i) names.push_back(member_name(i));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(arc.Find(names[i].c_str()));
    // After the last name the walk starts again at the first, so one look-up in 10,000 jumps back
    // across the whole index.
    if (++i == names.size()) i = 0;
  }
}

void BM_FindRandom(benchmark::State& state) {
  CArc& arc = archive();
  std::mt19937 rng(3);
  std::vector<std::string> names;
  // The names are made ahead of the loop to keep formatting and random numbers out of the timing;
  // the fixed seed gives the same names on each run.
  for (int i = 0; i < 4096; ++i) names.push_back(member_name(int(rng() % kMembers)));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(arc.Find(names[i].c_str()));
    // The mask wraps 4095 + 1 to 0 and works because 4096 is a power of two; the list length and
    // the mask must change together.
    i = (i + 1) & 4095;
  }
}

void BM_FindRandomOtherCase(benchmark::State& state) {
  CArc& arc = archive();
  std::mt19937 rng(4);
  std::vector<std::string> names;
  for (int i = 0; i < 4096; ++i) {
    std::string n = member_name(int(rng() % kMembers));
    n[0] = 'C';  // fails the pre-check: found in pass 3 or 4
    names.push_back(n);
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(arc.Find(names[i].c_str()));
    i = (i + 1) & 4095;
  }
}

void BM_FindMiss(benchmark::State& state) {
  CArc& arc = archive();
  for (auto _ : state) benchmark::DoNotOptimize(arc.Find("ev99999.abm"));
}

}  // namespace

BENCHMARK(BM_FindSequential);
BENCHMARK(BM_FindRandom)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindRandomOtherCase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindMiss)->Unit(benchmark::kMicrosecond);
