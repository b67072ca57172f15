#!/usr/bin/env bash
# Installs what is missing, checks the format of the C++ files, builds
# everything and runs every test: the engine and GUI tests (the GUI under
# Xvfb), then the engine and GUI tests again in one build with
# AddressSanitizer and UndefinedBehaviorSanitizer, the job registry, its
# export threads, the far-field resampling threads and the blocks made on
# helper threads (text, Speos records) with ThreadSanitizer, then the
# fuzzers for a fixed number of runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)

echo "== format (clang-format, the style of .clang-format)"
# Fails on any C++ file that differs from the project's style; `clang-format
# -i FILE` puts one right.
find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run --Werror

echo "== build and test (RelWithDebInfo)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
# The GUI tests race the X server and the window manager; a test that fails
# is run once more, and its first failure stays in the log.
(cd build && ctest -j "$jobs" --output-on-failure --repeat until-pass:2)

echo "== engine and GUI tests with AddressSanitizer and UndefinedBehaviorSanitizer"
# One build with both; any report fails its test. Leaks inside GTK, Mesa and
# the other libraries below the windows are let through by tests/lsan.supp,
# which the GUI tests' CTest definition hands over in LSAN_OPTIONS.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLS_SANITIZE=ON -DLS_BENCH=OFF
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest -j "$jobs" --output-on-failure)

echo "== job registry, export threads, far-field resampling and solid building with ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLS_BUILD_GUI=OFF -DLS_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
cmake --build build-tsan -j "$jobs" --target test_core test_rayfile test_farfield
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/test_core --gtest_filter='JobRegistry.*:RunInOrder.*:CBlockWriter.*'
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/test_rayfile \
  --gtest_filter='FilteredExport.BackgroundExport*:FilterApply.PassResults*:FilterApply.RecordsRead*:RecordReading.*:LightToolsDecoder.RunsOfLines*:ConvertTo.RecordsCopiedOrWidened*:ConvertTo.SpeosTarget*'
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/test_farfield \
  --gtest_filter='FarFieldResample.ResolutionChangeAndUndoOfARealFile:FarFieldResample.OneEditAtATime*:LdtReadPin.*:PhotometricSolid.KeptHelpers*'

if [ -d tests/fuzz ]; then
  echo "== fuzzers (clang, libFuzzer, fixed number of runs)"
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLS_FUZZ=ON -DLS_BUILD_GUI=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  cmake --build build-fuzz -j "$jobs"
  (cd build-fuzz && ctest -j "$jobs" -L fuzz --output-on-failure)
fi
