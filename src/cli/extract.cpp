// `extract IMAGE...`: for each image, the Open command, then the Copy
// command for every listed entry into DIR/STEM/ (STEM the image's file name
// without its extension, made safe, numbered when an earlier image of the
// run took it; an image found under a folder of -r goes to the same folders
// below DIR as below that folder, under its whole file name); one result
// line per image, in the order of the images, and a total.  Several images are worked on at once, each with its own state
// record and window.  On a terminal a progress line on standard error
// overwrites itself.
#include "cli/extract.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "archives/archives.h"
#include "cli/archive_operands.h"
#include "cli/console_window.h"
#include "cli/image_copy.h"
#include "cli/image_inputs.h"
#include "cli/ordered_workers.h"
#include "commands/name_claims.h"
#include "cli/print.h"
#include "cli/progress_line.h"
#include "cli/text.h"
#include "cli/text_blocks.h"
#include "cli/trust_output.h"
#include "commands/commands.h"
#include "commands/save_file.h"
#include "dos/dos.h"
#include "state/file_path.h"

namespace vorlip::cli {

namespace fs = std::filesystem;

namespace {

// The longest folder name the run makes, in bytes: room below the 255 of
// the usual file systems for a ~N.
constexpr std::size_t kLongestFolderName = 200;

// `name` cut to kLongestFolderName bytes, at the start of a UTF-8 sequence.
std::string Shortened(const std::string& name) {
  if (name.size() <= kLongestFolderName) return name;
  std::size_t cut = kLongestFolderName;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

// The image's file name without its extension, as a folder name that stays
// inside DIR, by the rules of the save names.
std::string SafeStem(const std::string& image) { return SafeNameFromUtf8(TextFromPath(PathFromText(image).stem())); }

// An image or archive found under a folder of -r: its folder below DIR,
// the folders between and its whole file name, each made safe.  Depends
// on the file alone, so that a file added to the tree never moves another
// one's folder.
std::string TreeFolder(const std::string& below, const std::string& file) {
  std::string folder;
  for (std::size_t at = 0; at < below.size();) {
    std::size_t slash = below.find('/', at);
    if (slash == std::string::npos) slash = below.size();
    folder += Shortened(SafeNameFromUtf8(below.substr(at, slash - at))) + "/";
    at = slash + 1;
  }
  return folder + SafeNameFromUtf8(TextFromPath(PathFromText(file).filename()));
}

// The images of the run, so that no copy replaces one of them (an image can
// lie in another image's folder).  Looked up by file name first, in either
// case; only a file of the same name can be the same file.
class RunImages {
 public:
  explicit RunImages(const std::vector<Input>& inputs) {
    for (const Input& in : inputs) {
      const std::string& file = in.archive.empty() ? in.path : in.archive;
      if (in.refusal.empty()) byName_.emplace(Key(PathFromText(file)), PathFromText(file));
    }
  }

  bool Holds(const fs::path& target) const {
    const auto [first, last] = byName_.equal_range(Key(target));
    for (auto it = first; it != last; ++it) {
      std::error_code ec;
      if (fs::equivalent(target, it->second, ec)) return true;
    }
    return false;
  }

 private:
  static std::string Key(const fs::path& p) { return FoldedName(TextFromPath(p.filename())); }
  std::multimap<std::string, fs::path> byName_;
};

// Folders that are there before the run, by what they are on the disk.  An
// image's folder is one the run makes or a real folder already there: a
// link at the name is never followed (it could lead anywhere), and a file
// there is left alone; both make the image take the next name.  Two names
// of the run may also reach one folder (a file system blind to case or to
// the form of accents), and then --force would let one image's files
// replace another's.  A name with nothing there yet is free.
class ExistingFolders {
 public:
  // Empty when `folder` may be the image's folder, else why not.
  std::string Refusal(const std::string& folder) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(PathFromText(folder), ec);
    if (ec || status.type() == fs::file_type::not_found) return "";
    if (fs::is_symlink(status)) return "is a link, which is never followed";
    if (!fs::is_directory(status)) return "is not a folder";
#ifdef _WIN32
    return "";  // no identity of a folder there; the names follow the platform's rules
#else
    struct stat st;
    if (::lstat(PathFromText(folder).c_str(), &st) != 0) return "";
    return seen_.emplace(st.st_dev, st.st_ino).second ? "" : "is the folder of an earlier image";
#endif
  }

 private:
#ifndef _WIN32
  std::set<std::pair<dev_t, ino_t>> seen_;
#endif
};

// The folders the run's images write into, by what they are on the disk,
// once each is made: two names that the file system takes as one folder
// are never both written into, so that the record of the files an image
// wrote lives with that image alone and no image replaces another's.
class ImageFolders {
 public:
  // False, with why, when `folder` is the folder of an earlier image.
  bool Take(const std::string& folder, std::string& why) {
#ifndef _WIN32
    struct stat st;
    if (::lstat(PathFromText(folder).c_str(), &st) != 0) return true;
    std::lock_guard<std::mutex> hold(lock_);
    if (taken_.emplace(st.st_dev, st.st_ino).second) return true;
    why = "cannot use the folder " + PrintableFromUtf8(folder) +
          ": the file system takes its name for that of an earlier image's folder";
    return false;
#else
    (void)folder;
    (void)why;
    return true;  // no identity of a folder there; the names follow the platform's rules
#endif
  }

 private:
#ifndef _WIN32
  std::mutex lock_;
  std::set<std::pair<dev_t, ino_t>> taken_;
#endif
};

std::string ImageLine(const ImageReport& r) {
  const std::string image = PrintableFromUtf8(r.image);
  if (!r.Listed()) return image + ": " + OpenVerdict(r.open, r.listed) + ": " + r.reason;
  std::string line = image + ": listed " + std::to_string(r.listed);
  if (!r.ListedFully()) line += " (" + OpenVerdict(r.open, r.listed) + ": " + r.reason + ")";
  line += ", wrote " + std::to_string(r.Count(FileResult::Written));
  if (const int there = r.Count(FileResult::AlreadyThere)) line += ", already there " + std::to_string(there);
  line += ", skipped " + std::to_string(r.Count(FileResult::Skipped)) + ", failed " +
          std::to_string(r.Count(FileResult::Failed));
  if (!r.folder.empty()) line += ", into " + PrintableFromUtf8(r.folder);
  if (const int hurt = r.WrittenDamaged(); hurt > 0)
    line += "; " + std::to_string(hurt) + (hurt == 1 ? " file" : " files") + " written with damaged sectors";
  if (const int filled = r.WrittenSalvaged(); filled > 0)
    line += "; " + std::to_string(filled) + (filled == 1 ? " file" : " files") +
            " written with sectors not on the image filled";
  if (const std::string passed = PassedOverLine(r.passedOver, "copies"); !passed.empty()) line += "; " + passed;
  return line;
}

// One image, start to end.  What it prints is made by the worker, and the
// image's report with its per-entry parts is let go then: the memory of a
// run grows with its workers, not with its images.
struct Job {
  const Input* input = nullptr;
  std::string folder;  // DIR/STEM, settled in the order of the images
  std::string archiveFolder;  // an image inside an archive: DIR/ARCHIVESTEM, made before `folder`
  std::vector<std::string> problems;  // for standard error, without --json
  TextBlocks printed;                 // its line (-v: after the line of every file)
  std::vector<std::string> json;      // --json: its object and line end, in parts
  bool fully = false, partly = false, folderFailed = false;
  int written = 0, there = 0, skipped = 0, failed = 0, hurt = 0, salvaged = 0;
};

// The image's folder, made now when it is not there, with the folders
// between DIR and it; false when what has one of the names is not a real
// folder (a link or a file): nothing is written through it.
bool MakeFolder(const std::string& output, const std::string& folder, std::string& why) {
  fs::path path = PathFromText(output);
  for (const fs::path& part : PathFromText(folder).lexically_relative(path)) {
    path /= part;
    std::error_code ec;
    fs::create_directory(path, ec);
    std::error_code tested;
    const fs::file_status status = fs::symlink_status(path, tested);
    if (!tested && fs::is_directory(status)) continue;
    why = "cannot make the folder " + PrintableFromUtf8(TextFromPath(path)) + ": " +
          (ec ? ec.message() : tested ? tested.message() : fs::is_symlink(status) ? "a link has the name" : "a file has the name");
    return false;
  }
  return true;
}

void RunImage(const Arguments& a, const RunImages& images, ImageFolders& taken, Job& job) {
  const Input& in = *job.input;
  ImageReport report;
  report.image = in.path;
  report.json = a.json;
  if (!in.refusal.empty()) {
    report.open.outcome = OpenOutcome::OpenError;
    report.reason = in.refusal;
  } else {
    try {
      ConsoleWindow w(in.path, job.folder, a.force, false);
      State s;
      std::string why;
      if (!in.archive.empty() && !GiveArchivedImage(s, PathFromText(in.archive), in.member, in.path, why))
        throw std::runtime_error(why);
      report.open = OpenCommand(s, w);
      ReportNoDirectory(report.open, a.allEntries);
      report.reason = OpenReason(s, in.path, report.open, w.Messages());
      report.listed = s.List1.ListCount();
      std::vector<int> all;
      if (report.Listed() && report.listed > 0) {
        all.resize(static_cast<std::size_t>(report.listed));
        for (int i = 0; i < report.listed; ++i) all[static_cast<std::size_t>(i)] = i;
        all = FilesAmong(s, all, a.allEntries, report.passedOver);
      }
      if (report.Listed() && report.listed > 0 &&
          ((!job.archiveFolder.empty() && !MakeFolder(a.outputFolder, job.archiveFolder, why)) ||
           !MakeFolder(a.outputFolder, job.folder, why) || !taken.Take(job.folder, why))) {
        // Its files are not written: each counts as failed.
        job.folderFailed = true;
        report.folderError = why;
        for (int index : all) {
          FileReport f;
          f.index = index;
          f.name = ShownName(s.List1.Text(index));
          f.result = FileResult::Failed;
          f.reason = why;
          report.Add(f);
        }
        if (!a.json) job.problems.push_back(why);
      } else if (report.Listed() && report.listed > 0) {
        report.folder = job.folder;
        const auto isImage = [&images](const fs::path& target) { return images.Holds(target); };
        // The files this image writes: no other image writes into its folder.
        WrittenFiles ownFiles;
        CopyEntries(s, w, all, a.exact, !a.noOutputLimit, isImage, ownFiles, [&](const FileReport& f) {
          report.Add(f);
          if (a.json || f.stopped) return;
          if (f.result != FileResult::Written && f.result != FileResult::AlreadyThere)
            job.problems.push_back(NotWrittenLine(f));
          else if (a.verbose)
            job.printed.Append(WroteLine(f) + "\n");
        }, {a.text, a.trim}, a.salvage);
        if (std::string stopped = report.StoppedLine(); !stopped.empty() && !a.json)
          job.problems.push_back(stopped);
      }
      report.messages = w.Messages();
    } catch (const std::exception& e) {
      report.open.outcome = OpenOutcome::SilentEnd;
      report.reason = std::string("stopped: ") + e.what();
    }
  }
  if (a.json) {
    job.json = ImageJsonLine(report);
  } else if (a.quiet) {
    // Only problems: the line of an image not listed fully, on standard error.
    if (!report.ListedFully()) {
      const std::string line = ImageLine(report);
      job.problems.push_back(line.substr(PrintableFromUtf8(report.image).size() + 2));
    }
  } else {
    job.printed.Append(ImageLine(report) + "\n");
  }
  job.fully = report.ListedFully();
  job.partly = !job.fully && report.Listed();
  job.written = report.Count(FileResult::Written);
  job.there = report.Count(FileResult::AlreadyThere);
  job.skipped = report.Count(FileResult::Skipped);
  job.failed = report.Count(FileResult::Failed);
  job.hurt = report.WrittenDamaged();
  job.salvaged = report.WrittenSalvaged();
}

}  // namespace

int Extract(const Arguments& a) {
  std::error_code ec;
  fs::create_directories(PathFromText(a.outputFolder), ec);
  if (const std::string problem = FolderProblem(a.outputFolder); !problem.empty()) {
    const std::string error =
        a.outputFolder + " is not a folder and cannot be made one: " + (ec ? ec.message() : problem);
    Err(PrintableFromUtf8(error) + "; nothing extracted");
    if (a.json) Out(RefusedFolderJson("", a.outputFolder, error) + "\n");
    return 1;
  }
  const std::vector<Input> inputs = ImageInputs(a.operands, a.recursive);
  std::vector<Job> jobs(inputs.size());
  const RunImages images(inputs);
  NameClaims folders;
  ExistingFolders existing;
  ImageFolders taken;  // two new names can still be one folder: the file system's rules are its own
  // An archive's images go to DIR/ARCHIVESTEM/INNERSTEM: the archive's
  // folder is claimed once, beside the images' folders, and the stems of
  // its images within it (a member's name is only ever a stem, made safe).
  struct ArchiveFolder {
    std::string folder;
    NameClaims inside;
  };
  std::map<std::string, ArchiveFolder> archiveFolders;
  const auto claim = [&](NameClaims& claims, const fs::path& within, const std::string& name, Job& job) {
    // A name too long for the file system is cut, and the line says so.
    const std::string stem = Shortened(name);
    if (stem != name && !a.json)
      job.problems.push_back("the folder name " + PrintableFromUtf8(name) + " is longer than " +
                             std::to_string(kLongestFolderName) + " bytes; cut to " + PrintableFromUtf8(stem));
    for (;;) {
      std::string folder = TextFromPath(within / PathFromText(claims.Claim(stem, false)));
      const std::string refusal = existing.Refusal(folder);
      if (refusal.empty()) return folder;
      if (!a.json) job.problems.push_back(PrintableFromUtf8(folder) + " " + refusal + "; taking the next name");
    }
  };
  for (std::size_t n = 0; n < inputs.size(); ++n) {
    jobs[n].input = &inputs[n];
    if (!inputs[n].refusal.empty()) continue;
    const Input& in = inputs[n];
    const std::string& file = in.archive.empty() ? in.path : in.archive;
    const std::string own = in.below ? TreeFolder(*in.below, file) : SafeStem(file);
    if (in.archive.empty()) {
      jobs[n].folder = claim(folders, PathFromText(a.outputFolder), own, jobs[n]);
      continue;
    }
    auto [at, added] = archiveFolders.try_emplace(in.archive);
    if (added) at->second.folder = claim(folders, PathFromText(a.outputFolder), own, jobs[n]);
    jobs[n].archiveFolder = at->second.folder;
    jobs[n].folder = claim(at->second.inside, PathFromText(at->second.folder), SafeStem(inputs[n].member.name), jobs[n]);
  }

  // Workers take the images in turn, at most a few images ahead of the one
  // printed next; this thread reports them in order.  Writing the files is
  // the file system's work, and it takes them side by side.
  Progress progress(inputs.size());
  int fully = 0, partly = 0, notListed = 0, written = 0, there = 0, skipped = 0, failed = 0, folderFailures = 0, hurt = 0;
  int salvaged = 0;
  RunInOrder(
      jobs.size(), Workers(inputs.size()), [&](std::size_t n) { RunImage(a, images, taken, jobs[n]); },
      [&](std::size_t n) { progress.Show(n + 1, inputs[n].path); },
      [&](std::size_t n) {
        Job& job = jobs[n];
        progress.Clear();
        for (const std::string& problem : job.problems) Err(PrintableFromUtf8(inputs[n].path) + ": " + problem);
        for (const std::string& block : job.printed.Blocks()) Out(block);
        for (const std::string& part : job.json) Out(part);
        if (job.fully)
          ++fully;
        else if (job.partly)
          ++partly;
        else
          ++notListed;
        written += job.written;
        there += job.there;
        skipped += job.skipped;
        failed += job.failed;
        hurt += job.hurt;
        salvaged += job.salvaged;
        folderFailures += job.folderFailed ? 1 : 0;
        // Done with: the memory goes back for the images still to come.
        job.printed.Take();
        std::vector<std::string>().swap(job.json);
        std::vector<std::string>().swap(job.problems);
      });
  progress.Clear();
  if (!a.json && !a.quiet) {
    const std::size_t images = inputs.size();
    Out("total: " + std::to_string(images) + (images == 1 ? " image, " : " images, ") + std::to_string(fully) +
        " listed fully, " + std::to_string(partly) + " in part, " + std::to_string(notListed) + " not listed; " +
        std::to_string(written) + (written == 1 ? " file written, " : " files written, ") +
        (there ? std::to_string(there) + " already there, " : "") + std::to_string(skipped) + " skipped, " +
        std::to_string(failed) + " failed\n");
  }
  if (a.strict && hurt > 0) return 1;
  if (salvaged > 0) return 1;
  return partly == 0 && notListed == 0 && skipped == 0 && failed == 0 && folderFailures == 0 ? 0 : 1;
}

}  // namespace vorlip::cli
