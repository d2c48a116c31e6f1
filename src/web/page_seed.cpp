#include "web/page_seed.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include "companion/fingerprint.h"
#include "companion/game_files.h"
#include "companion/seed_proof.h"
#include "companion/seed_spoiler.h"
#include "core/exit_status.h"
#include "core/file_store.h"
#include "core/memory_file_store.h"
#include "core/random.h"
#include "core/staging_list.h"
#include "core/tool_paths.h"
#include "seed/run_seed.h"

namespace ostravale {

namespace {

constexpr std::string_view kGiveLine =
    "give the page the disc image (a .cue with its .bin, or one .bin, .img or .iso) or the 78 game "
    "files of the disc";
constexpr std::string_view kGivenFiles = "the files given";
constexpr std::string_view kOnlyRead = "the files given are only read";

bool hasExtension(std::string_view name, std::string_view extension) {
  return name.size() > extension.size() &&
         foldPath(name.substr(name.size() - extension.size())) == foldPath(extension);
}

// One opening of a file given: every opening reads the same bytes.
class OpenedGivenFile final : public ImageBytes {
 public:
  explicit OpenedGivenFile(std::shared_ptr<ImageBytes> bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t size() const override { return bytes_->size(); }
  std::optional<std::string> readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    return bytes_->readAt(offset, into);
  }

 private:
  std::shared_ptr<ImageBytes> bytes_;
};

// The file given by the last component of name, spelled as given or else in any letter case;
// nullptr when there is none.
const GivenFile* findGiven(const std::vector<GivenFile>& given, std::string_view name) {
  const std::string_view last = lastComponent(name);
  for (const GivenFile& file : given) {
    if (file.name == last) return &file;
  }
  for (const GivenFile& file : given) {
    if (foldPath(file.name) == foldPath(last)) return &file;
  }
  return nullptr;
}

// The files given as the files of one disc image: the one the player means, and beside it
// those its cue sheet names.
class GivenImageFiles final : public ImageFiles {
 public:
  GivenImageFiles(const std::vector<GivenFile>& given, const GivenFile& first)
      : given_(given), first_(first) {}

  OpenedImageFile openFirst() override {
    return {std::make_unique<OpenedGivenFile>(first_.bytes), {}};
  }

  OpenedImageFile openBeside(std::string_view name) override {
    const GivenFile* file = findGiven(given_, name);
    if (file == nullptr) {
      return {nullptr, "not among the files given: give it to the page with " + first_.name};
    }
    return {std::make_unique<OpenedGivenFile>(file->bytes), {}};
  }

 private:
  const std::vector<GivenFile>& given_;
  const GivenFile& first_;
};

// The 78 game files given one by one, each found by its name whatever the letter case.
class GivenGameFiles final : public FileStore {
 public:
  explicit GivenGameFiles(const std::vector<GivenFile>& given) : given_(given) {}

  ReadResult read(std::string_view path) override {
    const std::string wanted = foldPath(lastComponent(path));
    std::vector<const GivenFile*> found;
    for (const GivenFile& file : given_) {
      if (foldPath(file.name) == wanted) found.push_back(&file);
    }
    if (found.empty()) {
      return {ReadStatus::CannotOpen, {}, FailureKind::NoFile, "not among the files given"};
    }
    if (found.size() > 1) {
      return {ReadStatus::Ambiguous,
              {},
              FailureKind::TwoEntries,
              "given twice, as " + found[0]->name + " and " + found[1]->name +
                  ": give the page one of them"};
    }
    ImageBytes& bytes = *found.front()->bytes;
    if (bytes.size() > kLargestGameFile) {
      return {ReadStatus::CannotOpen,
              {},
              FailureKind::TooLarge,
              "larger than any game file of the disc (more than " +
                  std::to_string(kLargestGameFile >> 20) + " MiB)"};
    }
    ReadResult result{ReadStatus::Ok, FileBytes(bytes.size()), FailureKind::None, {}};
    if (auto problem = bytes.readAt(0, result.bytes)) {
      return {ReadStatus::Incomplete, {}, FailureKind::System, *problem};
    }
    return result;
  }

  WriteResult write(std::string_view, std::span<const std::uint8_t>) override {
    return {WriteStatus::CannotOpen, FailureKind::Refused, std::string(kOnlyRead)};
  }

 private:
  const std::vector<GivenFile>& given_;
};

}  // namespace

std::string noGameFilesLine(const std::string& imageName) {
  return "none of the 78 game files is " +
         (imageName.empty() ? "among the files given" : "on " + imageName) + ": " +
         std::string(kGiveLine);
}

std::unique_ptr<FileStore> givenGameFiles(const std::vector<GivenFile>& given) {
  return std::make_unique<GivenGameFiles>(given);
}

GivenClean chooseClean(const std::vector<GivenFile>& given) {
  GivenClean chosen;
  std::vector<const GivenFile*> sheets;
  bool gameFiles = false;
  for (const GivenFile& file : given) {
    if (hasExtension(file.name, ".cue")) sheets.push_back(&file);
    if (isGameFileName(file.name)) gameFiles = true;
  }
  if (sheets.size() > 1) {
    chosen.problem = "two cue sheets, " + sheets[0]->name + " and " + sheets[1]->name +
                     ": give the page one disc image";
    return chosen;
  }
  if (sheets.empty() && gameFiles) {
    chosen.store = givenGameFiles(given);
    std::size_t count = 0;
    for (std::string_view name : kStagingList) {
      count += std::any_of(given.begin(), given.end(), [&](const GivenFile& file) {
        return foldPath(file.name) == foldPath(displayName(name));
      });
    }
    chosen.source = (count == std::size(kStagingList) ? "the" : std::to_string(count) + " of the") +
                    std::string(" 78 game files given");
    return chosen;
  }
  if (sheets.empty() && given.size() != 1) {
    chosen.problem = given.empty() ? std::string(kGiveLine)
                                   : "no cue sheet and no game file among the " +
                                         counted(given.size(), "file", "files") +
                                         " given: " + std::string(kGiveLine);
    return chosen;
  }
  const GivenFile& first = sheets.empty() ? given.front() : *sheets.front();
  GivenImageFiles files(given, first);
  OpenedDiscImage opened = openDiscImage(files);
  if (!opened.image) {
    chosen.problem = first.name + ": " + opened.problem;
    return chosen;
  }
  chosen.name = first.name;
  chosen.source = first.name + ", " + opened.image->format();
  chosen.store = std::move(opened.image);
  return chosen;
}

namespace {

// Clean is read from what the player gave, Seed is held in memory: the page hands the seed back
// as a download, and nothing is written anywhere else.
class PageStore final : public FileStore {
 public:
  PageStore(FileStore& clean, std::string cleanName, const PageProgress& progress)
      : clean_(clean), cleanName_(std::move(cleanName)), progress_(progress) {}

  ReadResult read(std::string_view path) override {
    if (!inClean(path)) return seed_.read(path);
    ReadResult result = clean_.read(path);
    if (result.status == ReadStatus::Ok) cleanRead_.write(path, result.bytes);
    if (progress_) progress_(++cleanReads_, std::size(kStagingList));
    return result;
  }

  // The game files the run read whole, under the paths it read them by: the seed's proof reads
  // them again, not the files given.
  MemoryFileStore& cleanRead() { return cleanRead_; }

  WriteResult write(std::string_view path, std::span<const std::uint8_t> bytes) override {
    if (inClean(path))
      return {WriteStatus::CannotOpen, FailureKind::Refused, std::string(kOnlyRead)};
    return seed_.write(path, bytes);
  }

  // Lines name the image, as the companion does, or else the file given ("X019.BIN").
  std::string locationOf(std::string_view path) const override {
    if (!inClean(path)) return std::string(path);
    if (!cleanName_.empty()) return cleanName_;
    return foldPath(path) == "CLEAN" ? std::string(kGivenFiles) : std::string(lastComponent(path));
  }

 private:
  static bool inClean(std::string_view path) {
    const auto route = routeToolPath(path);
    return foldPath(path) == "CLEAN" || (route && route->folder == ToolFolder::Clean);
  }

  FileStore& clean_;
  std::string cleanName_;
  const PageProgress& progress_;
  MemoryFileStore seed_;
  MemoryFileStore cleanRead_;
  std::size_t cleanReads_ = 0;
};

// The run's lines as the companion shows them: a line for each file that failed, which names it
// and says why; the classic tool's own words (the names, MISSING FILE, COPY ERROR, ...) are left
// out.
class PageConsole final : public Console {
 public:
  explicit PageConsole(std::vector<std::string>& lines) : lines_(lines) {}

  void printLine(std::string_view) override {}
  void printProblem(std::string_view line) override { lines_.emplace_back(line); }
  void pauseForKey() override {}

 private:
  std::vector<std::string>& lines_;
};

// The last line of a run that made no whole seed, as the companion's: whose trouble it is, and
// what to do. imageName is "" for the game files given one by one.
std::string failureLine(const StagingOutcome& staging, const PatchReport& report,
                        const std::string& imageName) {
  const std::string source =
      imageName.empty() ? std::string(kGivenFiles) : "the disc image " + imageName;
  if (staging.staged == Staged::NoGameFiles) {
    if (staging.source) return source + ": " + staging.source->reason + ": no seed was made";
    return noGameFilesLine(imageName);
  }
  if (!staging.unread.empty() || !report.shortFiles().empty()) {
    return source + " cannot give the game files named above: " +
           (imageName.empty() ? "give the page each of them once, as copied from the disc, or the "
                                "whole disc image"
                              : "make it again from the disc") +
           ", then make the seed again";
  }
  return "the seed is not to be used: put right what the lines above say of its files, then make "
         "it again";
}

}  // namespace

PageSeed makePageSeed(const std::vector<GivenFile>& given, std::uint32_t seedValue,
                      const PageProgress& progress) {
  PageSeed page;
  page.seedValue = seedValue;
  GivenClean chosen = chooseClean(given);
  if (!chosen.store) {
    page.lines.push_back(chosen.problem);
    return page;
  }
  page.source = chosen.source;
  PageStore store(*chosen.store, chosen.name, progress);
  PageConsole console(page.lines);
  LcgRandom generator(seedValue);
  MadeSeed made = makeSeed(store, console, generator);
  if (made.status != kExitSuccess) {
    page.lines.push_back(failureLine(made.staging, made.report, chosen.name));
    return page;
  }
  const GameFiles seed = GameFiles::read(made.files, "Seed");
  for (const GameFile& file : seed.all())
    page.files.push_back({std::string(lastComponent(seedPath(file.name))), file.bytes});
  page.fingerprint = fingerprint(seed);
  std::optional<Spoiler> spoiler = readSpoiler(seed);
  if (!spoiler) {
    page.lines.push_back("the seed's scenario files name no whole roster, so it has no spoiler");
    return page;
  }
  // As generate proves the seed it made: from the seed value it was made with, named first.
  proveSpoiler(*spoiler, GameFiles::read(store.cleanRead(), "Clean"), seed, seedValue, true,
               pageSearchSettings());
  std::ostringstream text;
  printSpoilerText(*spoiler, text);
  page.spoiler = text.str();
  page.made = true;
  return page;
}

SearchSettings pageSearchSettings(const SearchProgress& progress) {
  SearchSettings settings;
  settings.startThread = {};
  settings.progress = progress;
  return settings;
}

std::vector<std::uint8_t> seedZip(const PageSeed& seed, const ZipTime& time) {
  std::vector<ZipEntry> entries;
  entries.reserve(seed.files.size());
  for (const SeedFile& file : seed.files) entries.push_back({file.name, file.bytes});
  return storedZip(entries, time);
}

}  // namespace ostravale
