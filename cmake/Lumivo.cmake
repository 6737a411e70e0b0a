# Helpers shared by every folder of the project.

find_program(LUMIVO_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT LUMIVO_PYTHON)
  find_program(LUMIVO_PYTHON NAMES python3)
endif()

find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Test)
set(CMAKE_AUTOMOC ON)

if(LUMIVO_TESTS AND NOT LUMIVO_FUZZ)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# Environment every test runs in: offscreen Qt, sanitizers that stop on the first fault.
# The leak checker's exit-time scan crashes on the dynamic TLS of libraries loaded at run
# time unless it leaves __tls_get_addr alone (static TLS is still scanned).
set(LUMIVO_TEST_ENV
  "QT_QPA_PLATFORM=offscreen"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
  "LUMIVO_BIN_DIR=${LUMIVO_BIN_DIR}"
  "LUMIVO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
  "LUMIVO_PYTHON=${LUMIVO_PYTHON}"
  # No test sees the machine's printers: the print system is a socket nothing listens on,
  # unless a test asks for the private one below.
  "CUPS_SERVER=${CMAKE_BINARY_DIR}/no-cups.sock")

# Every test runs in a home of its own (tests/support/own_home), made under the build tree and
# removed when the test ends: the user's home, settings and trash stay as they are.
set(LUMIVO_TEST_HOME ${CMAKE_SOURCE_DIR}/tests/support/own_home ${CMAKE_BINARY_DIR}/test-homes)

# The private CUPS daemon of the printing tests (tests/print/cups_sandbox.py), started once
# for all of them by the fixture "cups". Its folder is short (the socket path has a size
# limit) and unique to this build tree, so builds side by side do not share a daemon.
string(MD5 _tree_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_tree_hash}" 0 10 _tree_hash)
set(LUMIVO_CUPS_DIR "/tmp/lumivo-cups-${_tree_hash}")
# Its folder is the client's server root too: the client reads a queue's PPD file from the
# daemon's folder, never from a queue of the same name that the machine has.
set(LUMIVO_CUPS_ENV "CUPS_SERVER=${LUMIVO_CUPS_DIR}/cups.sock" "CUPS_SERVERROOT=${LUMIVO_CUPS_DIR}")

# Python tests load our sanitized libraries through ctypes: the sanitizer runtime must come first.
set(LUMIVO_PY_PRELOAD "")
if(LUMIVO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                  OUTPUT_VARIABLE _asan OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libubsan.so
                  OUTPUT_VARIABLE _ubsan OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(LUMIVO_PY_PRELOAD "LD_PRELOAD=${_asan}:${_ubsan}")
endif()

# lumivo_shared_library(<name> SOURCES ... [LINK ...] [PUBLIC_INCLUDE dir])
# Builds lib<name>.so into build/bin with hidden symbols; exports are marked LUMIVO_EXPORT.
function(lumivo_shared_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LINK;PUBLIC_INCLUDE" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINK})
  if(A_PUBLIC_INCLUDE)
    target_include_directories(${name} PUBLIC ${A_PUBLIC_INCLUDE})
  endif()
  # clang's sanitizer runtime stays unresolved in shared objects: check undefined symbols elsewhere.
  if(NOT LUMIVO_FUZZ)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# lumivo_gtest(<name> SOURCES ... [LINK ...] [ENV var=value ...] [FIXTURES fixture ...] [WHOLE_PARTS n]
#              [WHOLE_ONLY])
# ENV entries override the common test environment; every test requires the FIXTURES (one).
# WHOLE_PARTS splits the program's shuffled whole run into that many parts (default 1).
# WHOLE_ONLY: the program's tests run in those parts only, each once, not also one process a
# test (but for those that only root can run, below): a program of hundreds of window tests
# pays a sanitized start and exit per process, and its turns on a shared service add up, which
# doubled its share of a test run.
function(lumivo_gtest name)
  if(NOT LUMIVO_TESTS OR LUMIVO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "WHOLE_ONLY" "WHOLE_PARTS" "SOURCES;LINK;ENV;FIXTURES" ${ARGN})
  if(NOT A_WHOLE_PARTS)
    set(A_WHOLE_PARTS 1)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINK} GTest::gtest GTest::gtest_main GTest::gmock)
  lumivo_unity(${name})
  # Support headers that tests of several folders share.
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  # Discovered tests lose all but the first ENVIRONMENT entry on their way through the
  # discovery script, so the environment is set by the launcher that runs each test.
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${LUMIVO_TEST_HOME} /usr/bin/env ${LUMIVO_TEST_ENV} ${A_ENV})
  set(props TIMEOUT 300)
  if(A_FIXTURES)
    # A fixture is a shared service (the print system): its tests take turns on it. Their
    # turns add up to a long chain, started first so that the other tests run beside it
    # (ctest starts tests in falling order of cost when it has no times of its own yet).
    list(APPEND props FIXTURES_REQUIRED ${A_FIXTURES} RESOURCE_LOCK ${A_FIXTURES} COST 100)
  endif()
  if(NOT A_WHOLE_ONLY)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "-*AsRoot:*AsRoot/*"
      TEST_LIST ${name}_TESTS
      PROPERTIES ${props})
  endif()
  # Tests that only root can run end their names in AsRoot (parameters may follow): each runs
  # in a process of its own (for WHOLE_ONLY programs too), labelled "root", so that a run as
  # root can take just them (ctest -L root); for an ordinary user each is skipped with its
  # reason. The shuffled parts below hold them too, as every test.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_FILTER "*AsRoot:*AsRoot/*"
    TEST_LIST ${name}_ROOT_TESTS
    PROPERTIES ${props} LABELS root)
  # The whole program (once more, but for WHOLE_ONLY), its tests run one after another in few
  # processes, each in an order of its own every run (the seed is printed at the top of its
  # output): a test that leans on what another left behind fails here. A long program runs in
  # parts side by side (the test framework's shards, every test in one of them), so that each
  # part ends far inside its limit on a busy machine. One part alone: ctest -R
  # '<name>.WholeShuffled'; one test alone: the part with --gtest_filter added to its command
  # (ctest -V -N -R shows it).
  set(whole_props TIMEOUT 600 COST 1000)
  if(A_FIXTURES)
    list(APPEND whole_props FIXTURES_REQUIRED ${A_FIXTURES} RESOURCE_LOCK ${A_FIXTURES})
  endif()
  foreach(part RANGE 1 ${A_WHOLE_PARTS})
    if(A_WHOLE_PARTS EQUAL 1)
      set(whole ${name}.WholeShuffled)
      set(shard "")
    else()
      set(whole ${name}.WholeShuffled.${part}of${A_WHOLE_PARTS})
      math(EXPR index "${part} - 1")
      set(shard GTEST_TOTAL_SHARDS=${A_WHOLE_PARTS} GTEST_SHARD_INDEX=${index})
    endif()
    add_test(NAME ${whole}
             COMMAND ${LUMIVO_TEST_HOME} /usr/bin/env ${LUMIVO_TEST_ENV} ${A_ENV} ${shard}
                     $<TARGET_FILE:${name}> --gtest_shuffle)
    set_tests_properties(${whole} PROPERTIES ${whole_props})
  endforeach()
endfunction()

# lumivo_python_test(<name> <script> [args...]): a test judged from outside C++.
function(lumivo_python_test name script)
  if(NOT LUMIVO_TESTS OR LUMIVO_FUZZ)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${LUMIVO_TEST_HOME} ${LUMIVO_PYTHON} ${script} ${ARGN})
  set(env ${LUMIVO_TEST_ENV})
  list(TRANSFORM env REPLACE "detect_leaks=1" "detect_leaks=0")
  if(LUMIVO_PY_PRELOAD)
    list(APPEND env ${LUMIVO_PY_PRELOAD})
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()

# lumivo_fuzzer(<name> SOURCES ... [LINK ...] [CORPUS dir]): a libFuzzer target, built only with LUMIVO_FUZZ.
function(lumivo_fuzzer name)
  if(NOT LUMIVO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINK})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY LUMIVO_FUZZER_LIST "${name}|${A_CORPUS}")
endfunction()

# lumivo_benchmark(<name> SOURCES ... [LINK ...])
function(lumivo_benchmark name)
  if(NOT LUMIVO_BENCH OR LUMIVO_FUZZ)
    return()
  endif()
  find_package(benchmark REQUIRED)
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LINK} benchmark::benchmark)
  # Benches drive the simulated instrument and the judges through the tests' own helpers.
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
endfunction()

# lumivo_library_checks(<prefix> <object library> [TEST_LINK ...] [WHOLE_PARTS n])
# The checks every library folder carries, found by file name:
#   tests/*_test.cpp  -> one gtest executable <prefix>_tests linking the library's objects,
#   tests/*_test.py   -> one test each, <prefix>_py_<name>, against the built shared library,
#   fuzz/<x>_fuzz.cpp -> fuzzer <prefix>_fuzz_<x> with its seeds in fuzz/corpus/<x>/.
function(lumivo_library_checks prefix objects)
  cmake_parse_arguments(A "" "WHOLE_PARTS" "TEST_LINK" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/tests/*_test.cpp)
  if(tests)
    lumivo_gtest(${prefix}_tests SOURCES ${tests} LINK ${objects} ${A_TEST_LINK} WHOLE_PARTS ${A_WHOLE_PARTS})
  endif()
  file(GLOB scripts CONFIGURE_DEPENDS ${dir}/tests/*_test.py)
  foreach(script ${scripts})
    get_filename_component(stem ${script} NAME_WE)
    lumivo_python_test(${prefix}_py_${stem} ${script})
  endforeach()
  file(GLOB fuzzers CONFIGURE_DEPENDS ${dir}/fuzz/*_fuzz.cpp)
  foreach(src ${fuzzers})
    get_filename_component(stem ${src} NAME_WE)
    string(REPLACE "_fuzz" "" short ${stem})
    lumivo_fuzzer(${prefix}_fuzz_${short} SOURCES ${src} LINK ${objects} CORPUS ${dir}/fuzz/corpus/${short})
  endforeach()
endfunction()

# lumivo_unity(<target>): compile the target's sources a few at a time in one unit. The Qt and
# test framework headers and their templates cost more than most sources' own code, so each
# batch pays for them once; the sources keep their file-local names apart (no clashing helpers).
# A program that runs the program's code, which binds these libraries by name at run time:
# they are built with it.
function(lumivo_bound_libraries target)
  foreach(lib Ombrix Fennick Trazel Voxlin Pixlor)
    if(TARGET ${lib})
      add_dependencies(${target} ${lib})
    endif()
  endforeach()
endfunction()

function(lumivo_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # gcc takes every source of a batch but the first for a header, and warns of test classes whose
  # fixture is file-local: in a source of its own that is sound.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endfunction()
