#include "companion/folder_store.h"

#include <memory>
#include <string>
#include <utility>

#include "platform/image_files.h"

namespace ostravale {

namespace {

// An image that could not be opened: every read says why.
class UnreadableSource final : public GameFileSource {
 public:
  UnreadableSource(std::string location, std::string problem)
      : location_(std::move(location)), problem_(std::move(problem)) {}
  ReadResult read(std::string_view) override {
    return {ReadStatus::CannotOpen, {}, FailureKind::UnreadableImage, problem_};
  }
  const SourceReach& reach() const override { return reach_; }
  std::string location() const override { return location_; }

 private:
  std::string location_;
  std::string problem_;
  SourceReach reach_;
};

}  // namespace

DiskFileStore folderStore(const std::filesystem::path& clean, const std::filesystem::path& seed) {
  OpenedSource opened = openGameFileSource(clean);
  if (!opened.source) {
    opened.source = std::make_unique<UnreadableSource>(clean.string(), opened.problem);
  }
  return DiskFileStore(std::move(opened.source), seed);
}

}  // namespace ostravale
