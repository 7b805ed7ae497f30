// SPDX-License-Identifier: MIT
// panoinfo --explain: a query run once more through the library's own code
// (the same pipeline, reader and platform layer, linked into panoinfo), with
// the road it takes written down (platform/trace.h), that road shown step by
// step and the first step of it that went wrong named as the cause.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/trace.h"
#include "queries/export_catalogue.h"

namespace gpvi::panoinfo {

// One member of a step's JSON object, its value already JSON.
struct StepField {
  std::string name;
  std::string json;
};

struct ExplainStep {
  std::string stage;  // "win.ini", "section", "key", "target", "file", ...
  std::string text;   // the line shown, in words
  std::vector<StepField> fields;
};

struct Explanation {
  // ok, fallback, empty, win-ini-missing, section-missing, key-missing,
  // target-not-found, not-a-program, no-version-resource, bad-version-data.
  std::string cause;
  std::optional<std::uint32_t> error;   // the failed step's last error
  std::optional<std::string> nearMiss;  // the string table that holds the item
  std::vector<ExplainStep> steps;
  std::string result;  // what this run of the query answered
};

// Runs the query of `entry` through the pipeline on this thread, writing
// down its road.
Explanation ExplainQuery(const ExportEntry& entry);

// The explanation of `road`, the road of the query of `entry`, which
// answered `result`.
Explanation ExplainRoad(const ExportEntry& entry, const trace::Road& road, std::string result);

// A text as a quoted JSON string: shown so, an empty answer is seen.
std::string QuotedText(std::string_view text);

// The cause, then the steps, one a line (control characters as \xNN),
// each indented by `indent`.
std::string RenderExplanationText(const Explanation& explanation, const std::string& indent);

// The "explain" object.
void AppendExplanationJson(std::string& out, const Explanation& explanation);

// What a Windows last-error code means, in a few words; empty when unknown.
std::string ErrorMeaning(std::uint32_t code);

}  // namespace gpvi::panoinfo
