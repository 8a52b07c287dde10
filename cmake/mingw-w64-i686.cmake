# Cross build for 32-bit Windows with MinGW-w64 (Debian g++-mingw-w64-i686).
# The POSIX thread model gives std::thread and std::mutex; the runtime is
# linked statically, so an executable imports system DLLs only. Executables
# built here run under Wine (CMAKE_CROSSCOMPILING_EMULATOR), which is how
# GoogleTest's test discovery and CTest reach them.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
# A wxMSW install (scripts/build-wxmsw.sh). FindwxWidgets looks each library
# of its wx-config up with find_library, which the ONLY mode below confines to
# the find roots: without the prefix among them wxWidgets is "not found".
set(ZQC_WXMSW_PREFIX "" CACHE PATH "wxWidgets for MSW, installed for this toolchain")
if(ZQC_WXMSW_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${ZQC_WXMSW_PREFIX})
  # The host's wx-config (GTK) would answer otherwise. Forced, so that a build
  # tree configured against an earlier wxMSW cache entry follows the new one.
  set(wxWidgets_CONFIG_EXECUTABLE ${ZQC_WXMSW_PREFIX}/bin/wx-config CACHE FILEPATH "" FORCE)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(ZQC_WINE wine)
if(ZQC_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZQC_WINE})
endif()
