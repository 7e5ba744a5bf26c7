# 32-bit Windows programs (preset "windows32"), the ones handed to users: they run in 32-bit and
# 64-bit Wine prefixes alike, and on 32-bit and 64-bit Windows, wherever the game itself runs.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
