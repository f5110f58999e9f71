# The fuzz build (scripts/fuzz.sh): clang, the whole library instrumented for libFuzzer with
# AddressSanitizer and UBSan, one program per file of tests/fuzz/targets/ (fuzz_<file name>).
# Kept apart from the plain and sanitized builds; it builds no tests and no benchmarks.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "ZOR_FUZZ needs clang: configure with CC=clang CXX=clang++")
endif()
find_package(GTest REQUIRED)
include(${PROJECT_SOURCE_DIR}/tests/fuzz/helpers.cmake)

file(GLOB _fuzz_fixtures CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fixtures/*.cpp)
list(FILTER _fuzz_fixtures EXCLUDE REGEX "TestMain\\.cpp$")
add_library(zorfuzzsupport STATIC ${_fuzz_fixtures} ${ZOR_FUZZ_HELPERS} ${PROJECT_SOURCE_DIR}/tests/fuzz/FuzzTarget.cpp)
target_include_directories(zorfuzzsupport PUBLIC ${PROJECT_SOURCE_DIR}/tests)
# The same libraries as zortestsupport in tests/CMakeLists.txt (its main aside).
target_link_libraries(zorfuzzsupport PUBLIC zorcore GTest::gtest PkgConfig::VORBISENC)
target_compile_definitions(zorfuzzsupport PUBLIC ZOR_FUZZING ZOR_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}/tests"
  ZOR_SOURCE_ROOT="${PROJECT_SOURCE_DIR}" ZOR_BINARY_ROOT="${PROJECT_BINARY_DIR}")

file(GLOB _fuzz_targets CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fuzz/targets/*.cpp)
foreach(src IN LISTS _fuzz_targets)
  get_filename_component(name ${src} NAME_WE)
  add_executable(fuzz_${name} ${src})
  target_link_libraries(fuzz_${name} PRIVATE zorfuzzsupport)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
endforeach()
