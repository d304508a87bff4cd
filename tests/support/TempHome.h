#pragma once

#include "Platform/Foundation/Clock.h"

#include <filesystem>
#include <memory>

namespace tarvel::test {

// A fresh, empty data folder for one test: AppPaths and the user defaults point into it while it lives, and it
// is removed afterwards (AppPaths then goes back to its usual lookup). With useManualClock the main run loop is reset
// and driven by a ManualClock (reset again, back on the system clock, at the end), so delays cost no real time.
class TempHome {
  public:
    explicit TempHome(bool useManualClock = false);
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // <folder>/Library/Preferences/defaults.json, where the user defaults now live.
    std::filesystem::path defaultsFile() const;
    // The manual clock (nullptr unless asked for).
    const std::shared_ptr<ManualClock>& clock() const { return clock_; }

  private:
    std::filesystem::path path_;
    std::shared_ptr<ManualClock> clock_;
};

} // namespace tarvel::test
