# Shared build helpers: warnings, sanitizers, one library per folder, one test
# executable per module.

add_library(zqc_options INTERFACE)
target_compile_options(zqc_options INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion>
  $<$<CXX_COMPILER_ID:MSVC>:/W4 /utf-8>
  # GCC 12 at -O3 reports std::string copies as overlapping (GCC bug 105329).
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
if(ZQC_WERROR)
  target_compile_options(zqc_options INTERFACE $<$<CXX_COMPILER_ID:GNU,Clang>:-Werror> $<$<CXX_COMPILER_ID:MSVC>:/WX>)
endif()
if(ZQC_SANITIZE)
  target_compile_options(zqc_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(zqc_options INTERFACE -fsanitize=address,undefined)
endif()
if(ZQC_FUZZ)
  # Every library gets coverage so the fuzzers can steer through it.
  target_compile_options(zqc_options INTERFACE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  target_link_options(zqc_options INTERFACE -fsanitize=address)
endif()

# zqc_add_library(NAME [LINKS libs...]) builds every .cpp of the current folder
# (and of posix/ or win32/ when PLATFORM_SPLIT is given) into a static library.
function(zqc_add_library name)
  cmake_parse_arguments(ARG "PLATFORM_SPLIT" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_PLATFORM_SPLIT)
    if(WIN32)
      file(GLOB system_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/win32/*.cpp)
    else()
      file(GLOB system_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/posix/*.cpp)
    endif()
    list(APPEND sources ${system_sources})
  endif()
  if(NOT sources)
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${placeholder} "// ${name} has no sources yet.\n")
    set(sources ${placeholder})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC zqc_options ${ARG_LINKS})
endfunction()

# zqc_test_sources(OUT glob): the files of the tests/ folder beside the calling
# CMakeLists.txt that match glob, less those that ZQC_TEST_EXCLUDE names
# (regular expressions of test files that need fixtures a target system
# lacks, such as fork or the X server's tools).
function(zqc_test_sources out glob)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/${glob})
  foreach(excluded IN LISTS ZQC_TEST_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${excluded}")
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# zqc_test_links(OUT libs...): the libraries a test module links. The
# server's test support exists only where the server is built (not on
# Windows); the files that need it are left out there by ZQC_TEST_EXCLUDE.
function(zqc_test_links out)
  set(links ${ARGN})
  if(WIN32)
    list(REMOVE_ITEM links zqc_server_test_support)
  endif()
  set(${out} ${links} PARENT_SCOPE)
endfunction()

# zqc_add_test_module(NAME [PATTERN glob] [SERIAL] [ENVIRONMENT vars...] LINKS libs...)
# builds the files of the tests/ folder beside the calling CMakeLists.txt that
# match PATTERN (default *_test.cpp) into one GoogleTest executable. SERIAL
# keeps every other test from running beside these (they share outside state).
function(zqc_add_test_module name)
  if(NOT ZQC_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "SERIAL" "PATTERN" "LINKS;ENVIRONMENT" ${ARGN})
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  if(NOT ARG_PATTERN)
    set(ARG_PATTERN "*_test.cpp")
  endif()
  zqc_test_sources(sources ${ARG_PATTERN})
  if(NOT sources)
    return()
  endif()
  zqc_test_links(links ${ARG_LINKS})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE zqc_options ${links} GTest::gtest GTest::gtest_main)
  if(ARG_ENVIRONMENT)
    # One CTest entry for the whole executable: discovered tests would keep
    # only the first variable of the list.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 RUN_SERIAL ${serial} ENVIRONMENT "${ARG_ENVIRONMENT}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 RUN_SERIAL ${serial})
  endif()
endfunction()

# zqc_wx: wxWidgets 3.2 for the window libraries. Its headers are system
# headers so that our warning flags do not apply to them.
function(zqc_find_wx)
  if(TARGET zqc_wx)
    return()
  endif()
  if(WIN32)
    # The MSW build of scripts/build-wxmsw.sh is static only.
    set(wxWidgets_USE_STATIC ON)
  endif()
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS webview core base)
  add_library(zqc_wx INTERFACE)
  target_include_directories(zqc_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(zqc_wx INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(zqc_wx INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(zqc_wx INTERFACE ${wxWidgets_LIBRARIES})
endfunction()

# zqc_add_gui_test_module(NAME [PATTERN glob] LINKS libs...) builds a test
# executable that runs the real toolkit: its main() starts wxWidgets before the
# tests (tests/support/gui_test_main.cpp). Each run gets an X server of its own
# (scripts/run-gui-test.sh), so GUI modules can run beside each other. Files
# that ZQC_TEST_EXCLUDE names are left out, as for zqc_add_test_module.
function(zqc_add_gui_test_module name)
  if(NOT ZQC_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "PATTERN" "LINKS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_PATTERN)
    set(ARG_PATTERN "*_test.cpp")
  endif()
  zqc_test_sources(sources ${ARG_PATTERN})
  if(NOT sources)
    return()
  endif()
  zqc_test_links(links ${ARG_LINKS})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE zqc_options ${links} zqc_gui_test_support)
  # A cross-built module runs through the toolchain's emulator (Wine).
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/run-gui-test.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
    $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS gui ENVIRONMENT "${ARG_ENVIRONMENT}")
endfunction()
