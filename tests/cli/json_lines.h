#pragma once
// The objects a command printed under --json, one a line.
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace vorlip::testing {

// Every line of `text` parsed as JSON.
inline std::vector<nlohmann::json> JsonLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

}  // namespace vorlip::testing
