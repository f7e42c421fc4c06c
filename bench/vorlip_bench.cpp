// Benchmarks of the whole job on the largest image of each container:
//
//   Read       the image file read into memory with fread: the yardstick
//   Load       OpenFile and loading, as the Open command does it
//   Analyse    identification, geometry scan, directory location and listing
//   Open       the whole Open command
//   GatherAll  the extraction of every listed entry into filebuf, no saving
//   WriteFiles the same files written with fopen/fwrite/fclose: the
//              yardstick for the copies
//   CopyAll    the Copy command for every listed entry, into an empty folder
//   CopyAllReplacing  the same into a folder that holds every file already
//
// After the runs a table gives every figure as a ratio to Read of the same
// image, and Open + CopyAll as the whole job.  `vorlip_bench --write-images
// DIR` only writes the images (for measuring whole processes), the three
// and the largest of the other readings.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/save_file.h"
#include "dos/dos.h"
#include "image/image.h"
#include "testkit/headless_window.h"
#include "testkit/sample_disks.h"

namespace fs = std::filesystem;
using namespace vorlip;

namespace {

// Answers Yes to the overwrite question, so that replacing runs too.
struct QuietWindow : fuzzing::HeadlessWindow {
  QuietWindow() { answerYes = true; }
};

struct Image {
  std::string name;
  std::string path;
  long long size = 0;
};

fs::path workFolder;
std::vector<Image> images;

void WriteImages(const fs::path& folder) {
  fs::create_directories(folder);
  // The first three are the benchmarks' images; the others are for timing
  // whole processes on the other readings too.
  const std::pair<const char*, testing::Bytes> all[] = {{"JV1", samples::LargestJv1()},
                                                        {"JV3", samples::LargestJv3()},
                                                        {"DMK", samples::LargestDmk()},
                                                        {"DMK-other-tools", samples::LargestOtherToolsDmk()},
                                                        {"IMD", samples::LargestImd()},
                                                        {"HFE", samples::LargestHfe()},
                                                        {"JV3-real-shaped", samples::RealShapedJv3()}};
  for (const auto& [name, bytes] : all) {
    std::string path = (folder / (std::string("largest-") + name + ".dsk")).string();
    testing::WriteFile(path, bytes);
    images.push_back({name, path, static_cast<long long>(bytes.size())});
  }
}

const Image& ImageOf(const benchmark::State& state) { return images[static_cast<std::size_t>(state.range(0))]; }

void Label(benchmark::State& state) {
  const Image& image = ImageOf(state);
  state.SetLabel(image.name);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * image.size);
}

void Read(benchmark::State& state) {
  const Image& image = ImageOf(state);
  std::vector<unsigned char> buffer;
  for (auto _ : state) {
    std::FILE* f = std::fopen(image.path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    long length = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    buffer.assign(static_cast<std::size_t>(length) + 1, 0);
    if (std::fread(buffer.data(), 1, static_cast<std::size_t>(length), f) != static_cast<std::size_t>(length))
      state.SkipWithError("short read");
    std::fclose(f);
    benchmark::DoNotOptimize(buffer.data());
  }
  Label(state);
}

void Load(benchmark::State& state) {
  const Image& image = ImageOf(state);
  QuietWindow w;
  State s;
  for (auto _ : state) {
    OpenFile(s, w, image.path);
    LoadImage(s, w);
    benchmark::DoNotOptimize(s.diskbuf.bytes().data());
  }
  Label(state);
}

// Everything AnalyseDisk does after loading, on the loaded image.
void Analyse(benchmark::State& state) {
  const Image& image = ImageOf(state);
  QuietWindow w;
  State s;
  s.openflag = 1;
  OpenFile(s, w, image.path);
  LoadImage(s, w);
  for (auto _ : state) {
    s.jv1 = 1;
    s.dmkflag = 0;
    switch (IdentifyImage(s, w)) {
      case Container::JV1:
        SetJv1Geometry(s);
        LocateDirectory(s, w, true);
        break;
      case Container::JV3:
        ScanJv3Geometry(s);
        LocateDirectory(s, w, false);
        break;
      case Container::DMK:
        ScanDmkGeometry(s);
        LocateDirectory(s, w, false);
        break;
      case Container::Rejected: state.SkipWithError("rejected"); break;
    }
  }
  if (s.List1.ListCount() == 0) state.SkipWithError("nothing listed");
  state.counters["entries"] = s.List1.ListCount();
  Label(state);
}

void Open(benchmark::State& state) {
  const Image& image = ImageOf(state);
  QuietWindow w;
  w.imagePath = image.path;
  int listed = 0;
  for (auto _ : state) {
    State s;
    if (OpenCommand(s, w).outcome != OpenOutcome::Listed) state.SkipWithError("not listed");
    listed = s.List1.ListCount();
  }
  state.counters["entries"] = listed;
  Label(state);
}

// Copies every listed entry; returns the bytes saved, or -1 when one failed.
long long CopyEvery(State& s, QuietWindow& w) {
  long long saved = 0;
  for (int i = 0; i < s.List1.ListCount(); ++i) {
    s.List1.ListIndex = i;
    CopyResult r = CopyCommand(s, w);
    if (r.outcome != CopyOutcome::Saved) return -1;
    saved += r.bytes;
  }
  return saved;
}

// The extraction of every listed entry into filebuf, without saving: the
// program's own share of the copies.
void GatherAll(benchmark::State& state) {
  const Image& image = ImageOf(state);
  QuietWindow w;
  w.imagePath = image.path;
  State s;
  OpenCommand(s, w);
  double gathered = 0;
  for (auto _ : state) {
    gathered = 0;
    for (int i = 0; i < s.List1.ListCount(); ++i) {
      s.List1.ListIndex = i;
      s.secnum = s.List1.ItemData(i);
      CopyFileData(s, w);
      gathered += s.fpb;
    }
  }
  state.counters["gathered_bytes"] = gathered;
  Label(state);
}

// An empty folder for one round of copies, made while the clock is stopped.
std::string FreshFolder(benchmark::State& state, const Image& image) {
  state.PauseTiming();
  fs::path folder = workFolder / ("out-" + image.name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  state.ResumeTiming();
  return folder.string();
}

// Every listed entry copied into an empty folder, the usual case.
void CopyAll(benchmark::State& state) {
  const Image& image = ImageOf(state);
  QuietWindow w;
  w.imagePath = image.path;
  State s;
  OpenCommand(s, w);
  long long saved = 0;
  for (auto _ : state) {
    w.saveFolder = FreshFolder(state, image);
    saved = CopyEvery(s, w);
    if (saved < 0) state.SkipWithError("a copy failed");
  }
  state.counters["files"] = s.List1.ListCount();
  state.counters["copied_bytes"] = static_cast<double>(saved);
  Label(state);
}

// The same into a folder that already holds every file: each is replaced.
void CopyAllReplacing(benchmark::State& state) {
  const Image& image = ImageOf(state);
  QuietWindow w;
  w.imagePath = image.path;
  w.saveFolder = (workFolder / ("replace-" + image.name)).string();
  fs::create_directories(w.saveFolder);
  State s;
  OpenCommand(s, w);
  CopyEvery(s, w);
  for (auto _ : state)
    if (CopyEvery(s, w) < 0) state.SkipWithError("a copy failed");
  Label(state);
}

// The yardstick for the copies: the same files, with the same names and
// bytes, written with fopen, fwrite and fclose into an empty folder.
void WriteFiles(benchmark::State& state) {
  const Image& image = ImageOf(state);
  QuietWindow w;
  w.imagePath = image.path;
  State s;
  OpenCommand(s, w);
  struct File {
    std::string name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<File> files;
  for (int i = 0; i < s.List1.ListCount(); ++i) {
    s.List1.ListIndex = i;
    s.secnum = s.List1.ItemData(i);
    CopyFileData(s, w);
    const auto* from = s.filebuf.bytes().data();
    files.push_back({SafeFileName(s.Copyfilename), {from, from + static_cast<long>(s.fpb)}});
  }
  for (auto _ : state) {
    fs::path folder = FreshFolder(state, image);
    for (const File& file : files) {
      std::FILE* f = std::fopen((folder / file.name).c_str(), "wb");
      if (!f || std::fwrite(file.bytes.data(), 1, file.bytes.size(), f) != file.bytes.size()) {
        state.SkipWithError("cannot write");
        break;
      }
      std::fclose(f);
    }
  }
  Label(state);
}

void OpenAndCopyAll(benchmark::State& state) {
  const Image& image = ImageOf(state);
  QuietWindow w;
  w.imagePath = image.path;
  for (auto _ : state) {
    w.saveFolder = FreshFolder(state, image);
    State s;
    OpenCommand(s, w);
    if (CopyEvery(s, w) < 0) state.SkipWithError("a copy failed");
  }
  Label(state);
}

void Images(benchmark::internal::Benchmark* b) {
  for (int i = 0; i < 3; ++i) b->Arg(i);
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Read)->Apply(Images);
BENCHMARK(Load)->Apply(Images);
BENCHMARK(Analyse)->Apply(Images);
BENCHMARK(Open)->Apply(Images);
BENCHMARK(GatherAll)->Apply(Images);
BENCHMARK(WriteFiles)->Apply(Images);
BENCHMARK(CopyAll)->Apply(Images);
BENCHMARK(CopyAllReplacing)->Apply(Images);
BENCHMARK(OpenAndCopyAll)->Apply(Images);

// Keeps the console output and remembers each run's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) {
        ++errors_;
        continue;
      }
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      std::string name = run.run_name.function_name;
      std::string label = run.report_label;
      seconds_[label][name] = run.GetAdjustedRealTime();
    }
  }

  // Runs that stopped with an error: a benchmark that no longer does its job.
  int errors() const { return errors_; }

  void PrintRatios() const {
    const char* stages[] = {"Load", "Analyse", "Open", "GatherAll", "WriteFiles", "CopyAll", "CopyAllReplacing", "OpenAndCopyAll"};
    std::printf("\nRatio to reading the same file into memory (Read):\n");
    std::printf("%-6s %10s", "image", "Read us");
    for (const char* stage : stages) std::printf(" %17s", stage);
    std::printf("\n");
    for (const auto& [label, times] : seconds_) {
      auto read = times.find("Read");
      if (read == times.end()) continue;
      std::printf("%-6s %10.1f", label.c_str(), read->second);
      for (const char* stage : stages) {
        auto t = times.find(stage);
        if (t == times.end())
          std::printf(" %17s", "-");
        else
          std::printf(" %17.2f", t->second / read->second);
      }
      std::printf("\n");
    }
    std::printf("\nThe copies against writing the same files with fopen, fwrite and fclose (WriteFiles):\n");
    for (const auto& [label, times] : seconds_) {
      auto write = times.find("WriteFiles"), copy = times.find("CopyAll"), replace = times.find("CopyAllReplacing");
      if (write == times.end() || copy == times.end()) continue;
      std::printf("%-6s CopyAll %.2f", label.c_str(), copy->second / write->second);
      if (replace != times.end()) std::printf("   CopyAllReplacing %.2f", replace->second / write->second);
      std::printf("\n");
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> seconds_;
  int errors_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--write-images") {
    WriteImages(argv[2]);
    for (const Image& image : images) std::printf("%s %lld\n", image.path.c_str(), image.size);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  std::string pattern = (fs::temp_directory_path() / "vorlip-bench-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) return 1;
  workFolder = buffer.data();
  WriteImages(workFolder);

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(workFolder, ec);
  return reporter.errors() ? 1 : 0;
}
