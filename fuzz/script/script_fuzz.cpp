// script_fuzz: random and mutated scripts run through qor-headless, each under a limit on its
// time and its memory. A run that crashes, reports a sanitizer finding, ends with another status
// or passes a limit is kept under the findings folder with its scripts, input and standard error.
//
//   script_fuzz --headless BIN [--base GAME] [--seconds N] [--jobs N] [--seed N] [--ms N]
//               [--rss-mb N] [--case-seconds N] [--findings DIR]
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/script/limited_run.h"
#include "fuzz/script/script_gen.h"

namespace fs = std::filesystem;

namespace {

// Settings of one fuzzing run. seconds bounds the whole run, ms is the running time handed to each
// script, and case_seconds and rss_mb are the limits on one child process. headless has no default
// and must be given; a seed of 0 means that main takes one from the clock.
struct Options {
  std::string headless, base, findings = "fuzz-findings";
  uint32_t seconds = 60, jobs = 1, ms = 500, rss_mb = 2048, case_seconds = 120;
  uint64_t seed = 0;
};

// Sums shared by the workers. Each worker holds lock while it updates them; main reads them
// without it, which is sound only because it has joined every thread first.
struct Totals {
  std::mutex lock;
  uint64_t cases = 0, failures = 0, peak_rss_kb = 0, longest_ms = 0, total_ms = 0;
};

// Creates the parent folder first, since ofstream does not. Binary mode keeps the CR LF ends and
// the random bytes as they were generated.
void put(const fs::path& p, const std::string& data) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << data;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Options come in pairs, so a last name without a value is refused and main prints the usage
    // text.
    if (i + 1 >= argc) return false;
    const std::string v = argv[++i];
    if (a == "--headless") o.headless = v;
    else if (a == "--base") o.base = v;
    else if (a == "--findings") o.findings = v;
    else if (a == "--seconds") o.seconds = static_cast<uint32_t>(std::stoul(v));
    else if (a == "--jobs") o.jobs = std::max(1u, static_cast<uint32_t>(std::stoul(v)));
    else if (a == "--ms") o.ms = static_cast<uint32_t>(std::stoul(v));
    else if (a == "--rss-mb") o.rss_mb = static_cast<uint32_t>(std::stoul(v));
    else if (a == "--case-seconds") o.case_seconds = static_cast<uint32_t>(std::stoul(v));
    else if (a == "--seed") o.seed = std::stoull(v);
    else return false;
  }
  return !o.headless.empty();
}

// One worker: its own game folder, cases until the time is up.
void worker(const Options& o, uint32_t id, std::chrono::steady_clock::time_point end, Totals& totals) {
  // The process id and the worker id in the name keep parallel workers, and parallel fuzzers, out
  // of each other's folders.
  const fs::path game = fs::temp_directory_path() / ("qor-script-fuzz-" + std::to_string(::getpid()) + "-" + std::to_string(id));
  fs::remove_all(game);
  fs::create_directories(game / "txt");
  // Only the files directly in the base folder are copied. Its subfolders are left out, so the txt
  // folder holds just the two scripts written below.
  if (!o.base.empty())
    for (const auto& e : fs::directory_iterator(o.base))
      if (e.is_regular_file()) fs::copy_file(e.path(), game / e.path().filename(), fs::copy_options::overwrite_existing);
  std::string seed_script;
  if (!o.base.empty()) {
    std::ifstream f(fs::path(o.base) / "txt" / "START.TXT", std::ios::binary);
    seed_script.assign(std::istreambuf_iterator<char>(f), {});
    // ToGameText puts a CR before each newline, so those of the shipped script must go first or
    // they would be doubled. A missing START.TXT leaves seed_script empty, and case 2 below falls
    // back to a random script.
    std::erase(seed_script, '\r');
  }
  // The clock is read only between cases, so the last case may run on past the end, up to its own
  // limit.
  for (uint64_t n = 0; std::chrono::steady_clock::now() < end; ++n) {
    // The low eight bits separate the workers, which keeps seeds distinct for ids below 256. With
    // seed 1000, worker 2 runs its case 3 under 1000 + 768 + 2 = 1770. Running with --seed 1770
    // --jobs 1 and the same base and ms makes that case the first one again.
    const uint64_t seed = o.seed + (n << 8) + id;
    qor_fuzz::ScriptGen gen(seed);
    // Half the cases start from a script of their own, half from a mutated one.
    std::string start;
    switch (gen.Below(4)) {
      case 0: start = gen.RandomScript(5 + gen.Below(20)); break;
      case 1: start = gen.Mutate(gen.RandomScript(10 + gen.Below(40))); break;
      case 2: start = seed_script.empty() ? gen.RandomScript(40) : gen.Mutate(seed_script); break;
      default: start = gen.RandomScript(20 + gen.Below(60));
    }
    const std::string sub = gen.RandomScript(5 + gen.Below(20));
    // Saves left by the script before would make a case depend on more than its seed.
    fs::remove_all(game / "save");
    put(game / "txt" / "START.TXT", qor_fuzz::ToGameText(start));
    put(game / "txt" / "SUB.TXT", qor_fuzz::ToGameText(sub));
    put(game / "input.txt", gen.InputEvents(o.ms));
    const fs::path err = game / "stderr.txt";
    const auto r = qor_fuzz::run_limited({o.headless, "--ms", std::to_string(o.ms), "--input", (game / "input.txt").string(),
                                          "--log", (game / "run.log").string(), game.string()},
                                         o.rss_mb, o.case_seconds * 1000, err.string());
    // The text is searched as well, because a sanitizer can report a finding while the program
    // still exits with 0.
    const bool bad = !r.Clean() || qor_fuzz::has_sanitizer_report(r.stderr_text);
    // Taken only after the child has ended, so the runs stay parallel. It is held to the end of
    // the pass, which also keeps the messages and the kept files of two failures apart.
    std::lock_guard<std::mutex> lk(totals.lock);
    ++totals.cases;
    totals.total_ms += r.wall_ms;
    totals.peak_rss_kb = std::max(totals.peak_rss_kb, r.peak_rss_kb);
    totals.longest_ms = std::max<uint64_t>(totals.longest_ms, r.wall_ms);
    if (bad) {
      ++totals.failures;
      const fs::path keep = fs::path(o.findings) / ("case-" + std::to_string(seed));
      fs::create_directories(keep);
      // The files are flattened into one folder. The check for existence covers a child that ended
      // before it wrote its log.
      for (const char* f : {"txt/START.TXT", "txt/SUB.TXT", "input.txt", "stderr.txt", "run.log"})
        if (fs::exists(game / f)) fs::copy_file(game / f, keep / fs::path(f).filename(), fs::copy_options::overwrite_existing);
      put(keep / "result.txt", r.Describe() + "\n");
      std::fprintf(stderr, "script_fuzz: case %llu: %s (kept in %s)\n", static_cast<unsigned long long>(seed),
                   r.Describe().c_str(), keep.c_str());
    }
  }
  fs::remove_all(game);
}

}  // namespace

// Exits with 0 when no case failed, 1 when at least one did, and 2 when the options or the setup
// were bad.
int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: script_fuzz --headless BIN [--base GAME] [--seconds N] [--jobs N] [--seed N] [--ms N] "
                 "[--rss-mb N] [--case-seconds N] [--findings DIR]\n");
    return 2;
  }
  if (o.seed == 0) o.seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  // A lock folder of our own, so that the runs never meet another copy of the program.
  char runtime[] = "/tmp/qor-script-fuzz-run-XXXXXX";
  // mkdtemp writes the final name into the array itself, so it cannot be a literal. The variable
  // is set before the threads start, as changing the environment beside running threads is unsafe,
  // and the children inherit it.
  if (!::mkdtemp(runtime)) return 2;
  ::setenv("XDG_RUNTIME_DIR", runtime, 1);
  const auto t0 = std::chrono::steady_clock::now();
  const auto end = t0 + std::chrono::seconds(o.seconds);
  Totals totals;
  std::vector<std::thread> workers;
  // std::thread copies its arguments, so the options and totals go in by reference wrappers. Both
  // outlive the workers because of the joins below.
  for (uint32_t i = 0; i < o.jobs; ++i) workers.emplace_back(worker, std::cref(o), i, end, std::ref(totals));
  for (auto& w : workers) w.join();
  fs::remove_all(runtime);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("script_fuzz: seed %llu, %llu scripts in %.0f s (%u at a time, %u virtual ms each), longest %.1f s, "
              "peak memory %llu MB, %llu failed\n",
              static_cast<unsigned long long>(o.seed), static_cast<unsigned long long>(totals.cases), secs, o.jobs, o.ms,
              static_cast<double>(totals.longest_ms) / 1000.0, static_cast<unsigned long long>(totals.peak_rss_kb / 1024),
              static_cast<unsigned long long>(totals.failures));
  return totals.failures ? 1 : 0;
}
