// Every text the project world shows the user, in one place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vexor::world_text {

// Loading.
inline constexpr std::string_view kLoadingData = "Loading data, please wait...";
inline std::string initializing_boundary(std::string_view name) {
  return "Initializing boundary element" + std::string(name) + "|This is a once-and-for-all operation, please wait...";
}
// limit is printed as a decimal byte count through std::to_string.
inline std::string ground_map_too_large(std::string_view name, size_t limit) {
  return "Boundary element " + std::string(name) + " not initialized!|" +
         "Its model's faces cover too much of the ground:|the ground map would take more than " +
         std::to_string(limit) + " bytes";
}

// Project files.
inline std::string not_a_project_path(std::string_view path) {
  // The path is put into the text exactly as given, between single quotes.
  return "'" + std::string(path) +
         "' is not a project file!|A project file's name ends in .prj;|nothing was loaded or saved";
}
inline std::string project_unreadable(std::string_view path) {
  return "Project '" + std::string(path) + "' could not be read!|Nothing was loaded or saved";
}
// held is the count the file declares and most is the project limit; both are printed in decimal.
inline std::string too_many_elements(std::string_view path, int held, int most) {
  return "Project '" + std::string(path) + "' holds " + std::to_string(held) + " elements,|more than the " +
         std::to_string(most) + " a project can have!|Nothing was loaded or saved";
}
// Chosen when fewer records could be read than the file declares, so saving is refused instead of
// writing a project without the rest.
inline std::string fewer_elements_than_file(std::string_view path, int held, int read) {
  return "Project '" + std::string(path) + "' was not saved!|It holds " + std::to_string(held) +
         " elements but only " + std::to_string(read) + " could be read from it;|saving would lose the others";
}

// The spaces on each side are part of the button label.
inline constexpr std::string_view kOkButton = " OK ";

}  // namespace vexor::world_text
