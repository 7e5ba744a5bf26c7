# What Windows reads from a program's .exe beside its code: the icon (made from the project's own
# SVG when building), the application manifest and the version. Each Windows program calls
#   add_windows_resources(<target> DESCRIPTION <text>)
# The icon's resource number is TOLVANE_ICON_ID in data/windows/resource_ids.h.
enable_language(RC)

find_program(RSVG_CONVERT rsvg-convert)
find_program(ICOTOOL icotool)
if(NOT RSVG_CONVERT OR NOT ICOTOOL)
  message(FATAL_ERROR "rsvg-convert and icotool make the programs' icon: bash scripts/setup.sh windows")
endif()

set(WINDOWS_RESOURCE_DIR ${CMAKE_BINARY_DIR}/windows-resources)
# The manifest names the processor the program is built for; Windows refuses one that differs.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(MANIFEST_ARCHITECTURE amd64)
else()
  set(MANIFEST_ARCHITECTURE x86)
endif()
set(WINDOWS_ICON ${WINDOWS_RESOURCE_DIR}/tolvane95-edit.ico)
set(windows_icon_svg ${CMAKE_SOURCE_DIR}/data/icons/io.github.tolvane95edit.Tolvane95Edit.svg)
# The sizes Explorer, the task bar and the title bar ask for at 100 % to 200 %; the largest is
# kept as PNG, as Windows expects at 256 pixels.
set(windows_icon_sizes 16 20 24 32 40 48 64)
set(windows_icon_pngs)
foreach(size IN LISTS windows_icon_sizes ITEMS 256)
  set(png ${WINDOWS_RESOURCE_DIR}/icon-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --format=png --output=${png} ${windows_icon_svg}
    DEPENDS ${windows_icon_svg}
    VERBATIM)
  list(APPEND windows_icon_pngs ${png})
endforeach()
list(POP_BACK windows_icon_pngs windows_icon_png256)
add_custom_command(OUTPUT ${WINDOWS_ICON}
  COMMAND ${ICOTOOL} --create --output=${WINDOWS_ICON} ${windows_icon_pngs} --raw=${windows_icon_png256}
  DEPENDS ${windows_icon_pngs} ${windows_icon_png256}
  COMMENT "Making the programs' icon from the project's SVG"
  VERBATIM)
add_custom_target(windows_icon DEPENDS ${WINDOWS_ICON})

function(add_windows_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESCRIPTION" "")
  if(NOT arg_DESCRIPTION)
    message(FATAL_ERROR "add_windows_resources(${target}) needs a DESCRIPTION")
  endif()
  set(PROGRAM ${target})
  set(DESCRIPTION ${arg_DESCRIPTION})
  set(version ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} ${PROJECT_VERSION_TWEAK})
  list(TRANSFORM version REPLACE "^$" "0")
  list(LENGTH version count)
  while(count LESS 4)
    list(APPEND version 0)
    math(EXPR count "${count} + 1")
  endwhile()
  list(JOIN version "." VERSION4)
  list(JOIN version "," VERSION_COMMAS)
  set(MANIFEST ${WINDOWS_RESOURCE_DIR}/${target}.exe.manifest)
  set(ICON ${WINDOWS_ICON})
  set(RESOURCE_IDS ${CMAKE_SOURCE_DIR}/data/windows/resource_ids.h)
  configure_file(${CMAKE_SOURCE_DIR}/data/windows/app.manifest.in ${MANIFEST} @ONLY)
  set(rc ${WINDOWS_RESOURCE_DIR}/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/data/windows/resources.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${WINDOWS_ICON};${MANIFEST};${RESOURCE_IDS}")
  # A library of its own: the C++ warning flags every target carries mean nothing to windres.
  add_library(${target}_resources OBJECT ${rc})
  add_dependencies(${target}_resources windows_icon)
  target_link_libraries(${target} PRIVATE ${target}_resources)
endfunction()
