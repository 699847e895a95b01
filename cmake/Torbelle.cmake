# Helpers that keep each folder's build file to one line: every .cpp of a folder
# belongs to its library, every Test.cpp of tests/<folder> to its test program.

# folder_and_room_sources(OUT room...) sets OUT to the .cpp files of the current folder and of
# the named subfolders (its rooms).
function(folder_and_room_sources out)
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(room ${ARGN})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# torbelle_library(NAME [ROOMS room...] DEPENDS lib...) builds folder NAME, with the .cpp files of
# the subfolders named as its rooms, into library torbelle_NAME.
function(torbelle_library name)
  cmake_parse_arguments(ARG "" "" "ROOMS;DEPENDS" ${ARGN})
  folder_and_room_sources(sources ${ARG_ROOMS})
  if(sources)
    add_library(torbelle_${name} STATIC ${sources})
    target_include_directories(torbelle_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(torbelle_${name} PUBLIC ${ARG_DEPENDS} Threads::Threads)
  else()
    add_library(torbelle_${name} INTERFACE)
    target_include_directories(torbelle_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(torbelle_${name} INTERFACE ${ARG_DEPENDS} Threads::Threads)
  endif()
endfunction()

# torbelle_tests(NAME [ROOMS room...] DEPENDS lib...) builds tests/NAME/*.cpp, with the .cpp files
# of the subfolders named as its rooms, into NAME_tests, registered with CTest.
function(torbelle_tests name)
  cmake_parse_arguments(ARG "" "" "ROOMS;DEPENDS" ${ARGN})
  folder_and_room_sources(sources ${ARG_ROOMS})
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPENDS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name}_tests PRIVATE
    TORBELLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TORBELLE_BINARY_DIR="${PROJECT_BINARY_DIR}"
    TORBELLE_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  if(TORBELLE_SANITIZE)
    target_sources(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/SanitizerDefaults.cpp)
  endif()
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TORBELLE_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# torbelle_tool(NAME SOURCES... DEPENDS lib...) builds the command-line program NAME, with the
# conventions every tool shares (tools/common).
function(torbelle_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} torbelle_toolcommon)
endfunction()

# torbelle_fuzzer(NAME SOURCES... DEPENDS lib... CORPUS folder) builds a libFuzzer target
# (clang, TORBELLE_FUZZ=ON) and registers a short run over its seed corpus with CTest, label "fuzz".
# TORBELLE_FUZZ_SECONDS sets the length of that run; a longer one is the same program run by hand.
set(TORBELLE_FUZZ_SECONDS 10 CACHE STRING "Seconds of each fuzz target's run in the tests")
function(torbelle_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  add_test(NAME ${name}
    COMMAND sh -c "mkdir -p '${work}' && exec '$<TARGET_FILE:${name}>' -max_total_time=${TORBELLE_FUZZ_SECONDS} -rss_limit_mb=2048 -timeout=10 '${work}' '${ARG_CORPUS}'")
  set_tests_properties(${name} PROPERTIES LABELS fuzz)
endfunction()

# torbelle_engine_sources_cxx17() compiles the .cpp files of the current folder and its rooms that include the
# engine's headers as C++17: Irrlicht 1.8's irrXML.h names constructors with template ids, which
# C++20 rejects.
function(torbelle_engine_sources_cxx17)
  file(GLOB_RECURSE sources ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} engine_include REGEX "#include <irrlicht/")
    if(engine_include)
      set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS -std=gnu++17)
    endif()
  endforeach()
endfunction()

# Link-time optimisation for the programs whose speed is counted in plays per second: the payout
# simulator and the rules' benchmarks. A library named with torbelle_lto_library() is compiled to
# fat objects, which hold the compiler's intermediate form beside the machine code; a program made
# with torbelle_lto_program() is optimised across those libraries' files when it is linked, and
# every other program links their machine code as before (-fno-lto), at no extra cost. Optimised
# GCC builds only, without the sanitizers or fuzzing; TORBELLE_LTO=OFF turns it off.
option(TORBELLE_LTO "Optimise the payout simulator across the rules' files when it is linked" ON)
set(TORBELLE_LTO_ACTIVE OFF)
if(TORBELLE_LTO AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$"
   AND NOT TORBELLE_SANITIZE AND NOT TORBELLE_FUZZ)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT TORBELLE_LTO_ACTIVE LANGUAGES CXX)
endif()

function(torbelle_lto_library target)
  if(TORBELLE_LTO_ACTIVE)
    target_compile_options(${target} PRIVATE -flto -ffat-lto-objects)
    target_link_options(${target} INTERFACE "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:INTERPROCEDURAL_OPTIMIZATION>>>:-fno-lto>")
  endif()
endfunction()

function(torbelle_lto_program target)
  if(TORBELLE_LTO_ACTIVE)
    set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION TRUE)
  endif()
endfunction()
