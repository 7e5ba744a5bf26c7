# 64-bit Windows programs (preset "windows"): they run in 64-bit Wine prefixes and on 64-bit
# Windows only.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
