#pragma once
// A test folder of its own for each vorlip-cli test, images written into it,
// and the companion run there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "run_cli.h"
#include "testkit/image_builders.h"

namespace vorlip::testing {

namespace fs = std::filesystem;

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vorlip-cli-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Image(const Bytes& bytes, const std::string& name = "disk.dsk") {
    fs::create_directories((dir_ / name).parent_path());
    WriteFile((dir_ / name).string(), bytes);
    return name;
  }
  CliRun Run(const std::vector<std::string>& args) { return RunCli(args, dir_); }
  CliRun RunOnTerminal(const std::vector<std::string>& args) { return RunCliOnTerminal(args, dir_); }
  Bytes Read(const std::string& name) const { return ReadFile((dir_ / name).string()); }

  // Every path below the test folder, relative to it.
  std::set<std::string> Tree() const {
    std::set<std::string> paths;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) paths.insert(fs::relative(e.path(), dir_).string());
    return paths;
  }

  fs::path dir_;
};

}  // namespace vorlip::testing
