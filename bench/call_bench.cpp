// The cost of one CalcFinance call, per command and on a seeded mix, set
// against its floor: the same numbers read, the same formula, the value
// written, and nothing else.
//
//   zelkora-bench                          # medians and spread of 20 interleaved repetitions
//   zelkora-bench --benchmark_filter=Mix   # any Google Benchmark flag overrides the defaults
//
// Every reply is checked once against the floor's own text before anything is
// timed, and every result is consumed so that nothing is optimised away.
#include <ZelkoraCalculatorFinance/command_entry.h>
#include <ZelkoraCalculatorFinance/line.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "command_table.hpp"
#include "mix.hpp"
#include "number_format.hpp"
#include "number_parse.hpp"

namespace zelkora::bench {
namespace {

constexpr std::uint64_t kSeed = 20261218;
// A power of two, so that cycling through the lines costs a mask; large
// enough that the branch predictor cannot learn the order of commands.
constexpr std::size_t kMixSize = 4096;
constexpr std::size_t kLinesPerCommand = 256;

const std::vector<MixLine> &mix() {
  static const std::vector<MixLine> lines = make_lines(kMixSize, kSeed);
  return lines;
}

// Lines of one command only, by table row.
const std::vector<MixLine> &command_lines(std::size_t row) {
  static const std::vector<std::vector<MixLine>> lines = [] {
    std::vector<std::vector<MixLine>> all;
    for (std::size_t r = 0; r < command_table().size(); ++r) {
      all.push_back(make_lines(kLinesPerCommand, kSeed + r, r));
    }
    return all;
  }();
  return lines[row];
}

// The floor of one line: the library's own number reading on each number
// token, the row's formula, its two-decimal writer. No text conversion,
// tokenizing, lookup or reply assembly. Returns the length written to out.
std::size_t floor_of(const MixLine &line, char (&out)[kFixed2MaxLength]) {
  ValueSlots slots{};
  for (std::size_t i = 0; i < line.numbers.size(); ++i) {
    const std::string &token = line.numbers[i];
    slots[i] = parse_number(token.data(), token.data() + token.size());
  }
  return format_fixed2(line.command->formula(slots), out);
}

void run_calls(benchmark::State &state, const std::vector<MixLine> &lines) {
  const std::size_t mask = lines.size() - 1;
  std::size_t i = 0;
  for (auto _ : state) {
    const wchar_t *reply = CalcFinance(lines[i].wide.c_str());
    benchmark::DoNotOptimize(reply);
    i = (i + 1) & mask;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Floor(benchmark::State &state) {
  const std::vector<MixLine> &lines = mix();
  const std::size_t mask = lines.size() - 1;
  std::size_t i = 0;
  char text[kFixed2MaxLength];
  for (auto _ : state) {
    std::size_t length = floor_of(lines[i], text);
    benchmark::DoNotOptimize(length);
    benchmark::DoNotOptimize(text);
    i = (i + 1) & mask;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Mix(benchmark::State &state) { run_calls(state, mix()); }

// The same lines through zf_calc_line, UTF-8 in and out with the kind, the
// value and the notes.
void BM_MixLine(benchmark::State &state) {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> utf8;
    for (const MixLine &line : mix()) {
      utf8.emplace_back(line.wide.begin(), line.wide.end());  // ASCII
    }
    return utf8;
  }();
  const std::size_t mask = lines.size() - 1;
  std::size_t i = 0;
  zf_line_reply reply;
  for (auto _ : state) {
    const std::size_t length = zf_calc_line(lines[i].data(), lines[i].size(), &reply);
    benchmark::DoNotOptimize(length);
    benchmark::DoNotOptimize(reply);
    i = (i + 1) & mask;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Command(benchmark::State &state, std::size_t row) { run_calls(state, command_lines(row)); }

// One fixed line, for the replies that never reach a formula.
void BM_Line(benchmark::State &state, const wchar_t *line) {
  for (auto _ : state) {
    const wchar_t *reply = CalcFinance(line);
    benchmark::DoNotOptimize(reply);
  }
  state.SetItemsProcessed(state.iterations());
}

constexpr const wchar_t *kUsageLine = L"pv 1000 0.05";
constexpr const wchar_t *kUnknownLine = L"PV 1000 0.05 10";
// 80 bytes as UTF-8: one more than a command line may hold.
constexpr const wchar_t *kRefusedLine =
    L"pv 1000 0.05 10                                                                 ";

bool reply_is(const wchar_t *reply, const std::string &expected) {
  return std::wstring(reply) == std::wstring(expected.begin(), expected.end());
}

// Before anything is timed: every line of the mix and of each command answers
// with the floor's own value in its result line, and the fixed lines answer
// as they should. Returns false and says why on the first mismatch.
bool check_replies() {
  std::vector<const std::vector<MixLine> *> sets = {&mix()};
  for (std::size_t row = 0; row < command_table().size(); ++row) {
    sets.push_back(&command_lines(row));
  }
  for (const std::vector<MixLine> *set : sets) {
    for (const MixLine &line : *set) {
      char text[kFixed2MaxLength];
      const std::size_t length = floor_of(line, text);
      std::string expected(line.command->head.text, line.command->head.length);
      expected.append(text, length);
      expected.append(line.command->tail.text, line.command->tail.length);
      if (!reply_is(CalcFinance(line.wide.c_str()), expected)) {
        std::fprintf(stderr, "reply differs from the floor for: %ls\n", line.wide.c_str());
        return false;
      }
    }
  }
  const bool fixed = reply_is(CalcFinance(kUsageLine), "Usage: pv future_value rate periods") &&
                     reply_is(CalcFinance(kUnknownLine), "Unknown function: PV") &&
                     reply_is(CalcFinance(kRefusedLine), "ERROR!");
  if (!fixed) {
    std::fprintf(stderr, "a usage, unknown-command or refused-line reply is wrong\n");
  }
  return fixed;
}

// The console report, then the ratio of the mix to its floor from the same
// run: the medians when there are repetitions, the single runs otherwise.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      const bool wanted = run.run_type == Run::RT_Iteration ? run.repetitions <= 1 : run.aggregate_name == "median";
      if (wanted) {
        times_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto mix_time = times_.find("BM_Mix");
    const auto floor_time = times_.find("BM_Floor");
    if (mix_time != times_.end() && floor_time != times_.end() && floor_time->second > 0) {
      std::printf("Mix / Floor: %.2fx (%.1f ns against %.1f ns a call)\n", mix_time->second / floor_time->second,
                  mix_time->second, floor_time->second);
    }
    const auto line_time = times_.find("BM_MixLine");
    if (line_time != times_.end() && floor_time != times_.end() && floor_time->second > 0) {
      std::printf("MixLine / Floor: %.2fx (%.1f ns a zf_calc_line call)\n", line_time->second / floor_time->second,
                  line_time->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

void register_benchmarks() {
  benchmark::RegisterBenchmark("BM_Floor", BM_Floor);
  benchmark::RegisterBenchmark("BM_Mix", BM_Mix);
  benchmark::RegisterBenchmark("BM_MixLine", BM_MixLine);
  const std::span<const CommandRow> table = command_table();
  for (std::size_t row = 0; row < table.size(); ++row) {
    const std::string name = "BM_Command/" + std::string(table[row].name);
    benchmark::RegisterBenchmark(name.c_str(), BM_Command, row);
  }
  benchmark::RegisterBenchmark("BM_Usage", BM_Line, kUsageLine);
  benchmark::RegisterBenchmark("BM_Unknown", BM_Line, kUnknownLine);
  benchmark::RegisterBenchmark("BM_Refused", BM_Line, kRefusedLine);
}

}  // namespace
}  // namespace zelkora::bench

int main(int argc, char **argv) {
  // Defaults first, so that the same flags given on the command line win.
  std::vector<char *> args = {argv[0]};
  // Many short repetitions, interleaved at random across the benchmarks, so
  // that a burst of noise on a shared machine moves few of them and the
  // medians of the mix and of its floor see the same conditions.
  char repetitions[] = "--benchmark_repetitions=20";
  char min_time[] = "--benchmark_min_time=0.1";
  char aggregates[] = "--benchmark_report_aggregates_only=true";
  char interleaving[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.end(), {repetitions, min_time, aggregates, interleaving});
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
    return 2;
  }
  if (!zelkora::bench::check_replies()) {
    return 1;
  }
  zelkora::bench::register_benchmarks();
  zelkora::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
