# The page that --format=html writes carries its style, its scripts, the library that lays
# out its map (Debian's node-d3-hierarchy) and the one that draws its charts (libjs-chart.js),
# built into the tool: a page fetches nothing, and nothing is fetched to build it. Sets ZEMLO_PAGE_ASSETS, the source that holds them.
find_file(ZEMLO_D3_HIERARCHY d3-hierarchy.min.js PATHS /usr/share/nodejs/d3-hierarchy/dist
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_file(ZEMLO_CHART_JS chart.min.js PATHS /usr/share/javascript/chart.js NO_CMAKE_FIND_ROOT_PATH
          REQUIRED)
set(ZEMLO_PAGE_FILES
    PAGE_STYLE@src/tree/report/html/page.css
    PAGE_ERRORS_SCRIPT@src/tree/report/html/errors.js
    TREEMAP_SCRIPT@src/tree/report/html/treemap.js
    MAP_SCRIPT@src/tree/report/html/map.js
    D3_HIERARCHY_LICENCE@src/tree/report/html/licences/d3-hierarchy.txt
    D3_HIERARCHY_SCRIPT@${ZEMLO_D3_HIERARCHY}
    CHARTS_SCRIPT@src/tree/report/html/charts.js
    CHART_LICENCE@src/tree/report/html/licences/chart.js.txt
    CHART_SCRIPT@${ZEMLO_CHART_JS})
set(names "")
set(files "")
set(inputs "")
foreach(entry ${ZEMLO_PAGE_FILES})
    string(REPLACE "@" ";" pair "${entry}")
    list(GET pair 0 name)
    list(GET pair 1 file)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
    string(APPEND names "|${name}")
    string(APPEND files "|${file}")
    list(APPEND inputs ${file})
endforeach()
string(SUBSTRING "${names}" 1 -1 names)
string(SUBSTRING "${files}" 1 -1 files)
set(ZEMLO_PAGE_ASSETS ${CMAKE_BINARY_DIR}/PageAssets.cpp)
add_custom_command(
    OUTPUT ${ZEMLO_PAGE_ASSETS}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${ZEMLO_PAGE_ASSETS}
            -DHEADER=tree/report/PageAssets.h -DNAMES=${names} -DFILES=${files}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedText.cmake
    DEPENDS ${inputs} ${PROJECT_SOURCE_DIR}/cmake/EmbedText.cmake
    COMMENT "Building the page's style and scripts into zemlo-tree"
    VERBATIM)
# A library's script is one string of some hundred kilobytes, longer than the standard asks
# every compiler to take; gcc and clang take it.
set_source_files_properties(${ZEMLO_PAGE_ASSETS} PROPERTIES COMPILE_OPTIONS -Wno-overlength-strings)
