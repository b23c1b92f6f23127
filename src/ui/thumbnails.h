// The thumbnail browser of project assets: nine files a page, each cell a
// preview by kind (bitmap, camera, image size, rendered model, description).
#pragma once

#include <string>
#include <string_view>

namespace vexor::ui {

// The mask a kind of asset is listed by; empty for an unknown kind.
std::string_view thumbnail_mask(int kind);

// Folder + chosen file name, or an empty text when cancelled.
std::string thumbnail_browser(std::string_view start_path, int kind, std::string_view title);

// The page shown when the browser opens; kept from call to call.
int& thumbnail_page();

// The previews, drawn into the rectangle x1..x2, y1..y2 of the canvas.
void camera_preview(std::string_view path, int x1, int y1, int x2, int y2);
void image_preview(std::string_view path, int x1, int y1, int x2, int y2);
// "NAME WxH" and the frame count when numbered companions exist.
std::string image_size_text(std::string_view path);
void model_preview(std::string_view path, bool visual, int x1, int y1, int x2, int y2);
// The comment text of the file's first lines, joined with blanks.
std::string description_text(std::string_view path);

}  // namespace vexor::ui
