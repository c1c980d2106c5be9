# Build helpers shared by every folder of the project.

# Warnings and sanitizers for our own targets.
function(vorlap_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # Line tables in every build: the fatal-error report names routines and their lines.
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-g1>)
  # clang's line tables alone name no routine; these add each routine's name (as GCC's do).
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -fdebug-info-for-profiling)
  endif()
  # GCC 12 reports std::string assignments inlined at -O3 as overlapping copies (GCC bug
  # 105329, fixed in 13): a false -Wrestrict that no source change avoids for good.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(VORLAP_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(VORLAP_SANITIZE)
  # Line tables only in the sanitized tree: its reports still name each frame's file and line,
  # and a fifth of the compile time and a third of the object size go.
  string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_DEBUG "${CMAKE_CXX_FLAGS_DEBUG}")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# vorlap_library(<name> <sources...>): one static library of a subsystem.
function(vorlap_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  vorlap_target_options(${name})
endfunction()

# ctest prefix of a folder: support/tests -> "support.", platform/table/tests -> "platform.table."
function(_vorlap_test_prefix out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/?tests$" "" rel "${rel}")
  string(REPLACE "/" "." rel "${rel}")
  set(${out} "${rel}." PARENT_SCOPE)
endfunction()

# Test programs start once per test: linked at a fixed address, the loader has no relocations
# of their own to apply, a third of a sanitized program's start-up (their code stays
# position-independent, as Qt requires).
# In an optimised tree (Release) a test program's own code is still compiled unoptimised: it
# builds in a third of the time, and the libraries it drives keep the tree's optimisation.
function(_vorlap_test_program_options target)
  if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_link_options(${target} PRIVATE -no-pie)
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0>)
  endif()
endfunction()

# vorlap_test(<name> SOURCES ... LIBS ... [GUI])
# A GoogleTest executable whose cases become ctest tests named after the folder.
# GUI tests get a QApplication on the offscreen platform and run without the leak checker (their
# main says so); the others keep it. Sanitizer options are compiled in, one environment entry
# being all that test discovery passes on whole.
function(vorlap_test name)
  if(NOT VORLAP_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  vorlap_target_options(${name})
  _vorlap_test_program_options(${name})
  target_link_libraries(${name} PRIVATE vorlap_opcoes_sanitizer)
  if(T_GUI)
    target_link_libraries(${name} PRIVATE ${T_LIBS} vorlap_testsupport vorlap_testsupport_guimain
                          Qt6::Widgets Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} vorlap_testsupport GTest::gtest_main)
  endif()
  _vorlap_test_prefix(prefix)
  # A case of a table is named by the table's own name for it: the value itself, a structure
  # printed as its bytes (addresses, padding), would give the test another name in every build,
  # which the run times that ctest orders the long tests by (cmake/ctestcosts.txt) never find.
  gtest_discover_tests(${name}
    TEST_PREFIX "${prefix}"
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               LABELS "${prefix}")
endfunction()

# vorlap_test_whole(<name> [TIMEOUT <seconds>])
# Runs the test program <name> (a target of vorlap_test) whole, every case in one process in
# their order, as a ctest test "<prefix>whole.<name>" that fails past its deadline (600 s unless
# given). ctest runs each case alone; this one keeps the cases independent of those before them.
function(vorlap_test_whole name)
  if(NOT VORLAP_TESTS OR NOT TARGET ${name})
    return()
  endif()
  cmake_parse_arguments(W "" "TIMEOUT" "" ${ARGN})
  if(NOT W_TIMEOUT)
    set(W_TIMEOUT 600)
  endif()
  _vorlap_test_prefix(prefix)
  add_test(NAME "${prefix}whole.${name}" COMMAND ${name})
  set_tests_properties("${prefix}whole.${name}" PROPERTIES TIMEOUT ${W_TIMEOUT}
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${prefix}")
endfunction()

# vorlap_fuzz(<name> SOURCE <file> CORPUS <dir> LIBS ...)
# A libFuzzer target (LLVMFuzzerTestOneInput). Under ctest it is linked with a driver that
# replays every file of its corpus; with clang and VORLAP_FUZZ it is also built as a real fuzzer.
function(vorlap_fuzz name)
  cmake_parse_arguments(F "" "SOURCE;CORPUS" "LIBS" ${ARGN})
  if(VORLAP_TESTS)
    add_executable(${name}_replay ${F_SOURCE})
    vorlap_target_options(${name}_replay)
    _vorlap_test_program_options(${name}_replay)
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS} vorlap_fuzz_replay)
    _vorlap_test_prefix(prefix)
    add_test(NAME "${prefix}fuzz.${name}" COMMAND ${name}_replay ${F_CORPUS})
    set_tests_properties("${prefix}fuzz.${name}" PROPERTIES LABELS "${prefix}")
  endif()
  if(VORLAP_FUZZ)
    add_executable(${name}_fuzzer ${F_SOURCE})
    vorlap_target_options(${name}_fuzzer)
    target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name}_fuzzer PRIVATE ${F_LIBS})
  endif()
endfunction()

# vorlap_benchmark(<name> <sources...> LIBS ...)
function(vorlap_benchmark name)
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  add_executable(${name} ${B_UNPARSED_ARGUMENTS})
  vorlap_target_options(${name})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  add_dependencies(benchmarks ${name})
endfunction()
