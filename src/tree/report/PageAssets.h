#pragma once

#include <string_view>

namespace zemlo {

// The page's own style and scripts, and the libraries it draws with, as read from their
// files when the tool was built (cmake/EmbedText.cmake): the page fetches nothing.
extern const std::string_view PAGE_STYLE;
extern const std::string_view PAGE_ERRORS_SCRIPT;
extern const std::string_view TREEMAP_SCRIPT;
extern const std::string_view MAP_SCRIPT;
extern const std::string_view D3_HIERARCHY_SCRIPT;
extern const std::string_view D3_HIERARCHY_LICENCE;
extern const std::string_view CHARTS_SCRIPT;
extern const std::string_view CHART_SCRIPT; // Chart.js
extern const std::string_view CHART_LICENCE;

} // namespace zemlo
