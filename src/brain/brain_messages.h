// Every text the brain compiler and the build driver show, in one place.
// The quoted texts are what users see; keep them exactly as written.
#pragma once

#include <string>
#include <string_view>

#include "brain/run_guard.h"

namespace vexor::brain_text {

// Front end.
inline std::string brain_not_found(std::string_view file_name) {
  // An empty name gives "Brain not found ()!".
  return "Brain not found (" + std::string(file_name) + ")!";
}
inline constexpr std::string_view kTooManyVariables = "Too many variables defined!";
// The 16 is the same as kLabelNameBytes, the blank-padded size of a stored label name, so change
// both together.
inline constexpr std::string_view kLabelTooLong = "Labels can't be longer than 16 characters";
inline constexpr std::string_view kLabelDefined = "Label already defined";
inline constexpr std::string_view kBracketsNesting = "Brackets nesting error!";
inline constexpr std::string_view kIfNesting = "If...endif nesting error!";
inline constexpr std::string_view kTooManyKeywords = "Too many keywords!";

// Built-in lookup.
inline std::string unknown_function(std::string_view name) {
  return "Unknown function/instruction '" + std::string(name) + "'!";
}
inline constexpr std::string_view kSquareBrackets =
    "Square brackets '[' exected but round brackets '(' found instead!";
inline std::string wrong_argument_count(std::string_view name, int count) {
  // For example, name "abs" with count 1 gives "'abs' requires 1 parameter(s)!".
  return "'" + std::string(name) + "' requires " + std::to_string(count) + " parameter(s)!";
}

// Expression compiler.
inline std::string unknown_symbol(std::string_view operand) {
  return "Unknown symbol '" + std::string(operand) + "'!";
}
inline std::string unknown_parameter(std::string_view argument) {
  return "Unknown parameter '" + std::string(argument) + "'!";
}
inline constexpr std::string_view kElementLeftOperand = "Variable 'element' must be left operand";
inline std::string operand_expected(std::string_view operation) {
  return "Variable (or value, or function) expected: " + std::string(operation);
}

// Limits of this engine's compiler.
inline constexpr std::string_view kCodeBufferFull = "Brain code buffer full (8388608 bytes for all brains)!";
inline constexpr std::string_view kTempSlotsFull = "Too many intermediate values in one line (1024 at most)!";
// The 102 is the same as kLabelCapacity in brain_compiler.h.
inline constexpr std::string_view kLabelTableFull = "Too many labels (102 per brain at most)!";
inline constexpr std::string_view kControlStackFull = "If blocks nested too deeply (1023 at most)!";
inline constexpr std::string_view kStringPoolFull = "String pool full (1048576 bytes for all texts)!";
inline std::string undefined_label(std::string_view name) {
  return "Label '" + std::string(name) + "' not defined";
}

// Build driver.
inline std::string brain_error_box(std::string_view element_name, std::string_view error) {
  // '|' separates the heading from the message, as it separates the parts of the other box texts.
  // For example, "Ship" and "Label 'x' not defined" give "'Ship' brain ERROR!|Label 'x' not
  // defined".
  return "'" + std::string(element_name) + "' brain ERROR!|" + std::string(error);
}

// Run-time guards: the element update shows these in the run-time error box
// when a guard stopped an element's brain.
inline constexpr std::string_view kStopTooMuchWork =
    "Too much work in one step (10000000 units of jumps back, gosubs, executes and built-in work at most)!";
inline constexpr std::string_view kStopGosubTooDeep = "Subroutines nested too deeply (1024 gosub levels at most)!";
// The build fails if the run-guard limits change while these texts still name the old numbers.
static_assert(kBrainWorkLimit == 10000000 && kGosubDepthLimit == 1024, "the stop texts name the limits");
// Every reason other than kGosubTooDeep, kNone included, gets the too-much-work text.
inline std::string brain_stopped_box(std::string_view element_name, BrainStop why) {
  return "'" + std::string(element_name) + "' brain stopped!|" +
         std::string(why == BrainStop::kGosubTooDeep ? kStopGosubTooDeep : kStopTooMuchWork);
}

// Header check.
inline std::string header_reset_box(std::string_view element_name) {
  // The element name stands as its own part between two '|'.
  return "A brain's header modification has occurred, so the|" + std::string(element_name) +
         "|element configuration (if any) was reset.|To cofigure again the element, enter the Info panel for it";
}
// The blanks on either side of OK are part of the button text.
inline constexpr std::string_view kOkButton = " OK ";

}  // namespace vexor::brain_text
