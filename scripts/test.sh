#!/usr/bin/env bash
# Installs what is missing, then: builds everything warning-free and runs every
# test; makes the Debian packages, checks them and runs what they install;
# builds again with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the tests there; runs each fuzzer for a
# few seconds over its corpus; builds the threaded libraries' tests under
# ThreadSanitizer and runs them; checks the formatting.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVANE_BUILD_DIR:-$root/build}
sanitize=${ORVANE_SANITIZE_BUILD_DIR:-$root/build-sanitize}
tsan=${ORVANE_TSAN_BUILD_DIR:-$root/build-tsan}
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

"$root/scripts/install-deps.sh"

echo "== build and tests"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_WERROR=ON
cmake --build "$build" --parallel "$jobs"
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 600

echo "== packages"
"$root/scripts/package-test.sh" "$build"

echo "== sanitizers and fuzzers (clang)"
cmake -S "$root" -B "$sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DORVANE_WERROR=ON -DORVANE_SANITIZE=ON -DORVANE_BUILD_FUZZERS=ON
cmake --build "$sanitize" --parallel "$jobs"
# Qt keeps some allocations for the life of the process: leaks are not errors here.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The sync load test is left out: 800,000 changes from 400 devices through
# nginx and PostgreSQL take one and a half to two minutes here, several times
# that under the sanitizers' slowdown; the server and deployment tests run
# the same code under them.
ctest --test-dir "$sanitize" --output-on-failure --parallel "$jobs" --timeout 900 \
    -E '^SyncLoadTest\.'

for target in property_list catalogue sign_in_reply entry_names rich_text archive user_store \
    offline_verifiers blank_marking change_batch; do
    corpus=$(mktemp -d)
    cp "$root/fuzz/corpus/$target/"* "$corpus/"
    log="$corpus.log"
    if ! "$sanitize/fuzz/fuzz_$target" -max_total_time="${ORVANE_FUZZ_SECONDS:-10}" -print_final_stats=1 \
        "$corpus" >"$log" 2>&1; then
        tail -40 "$log"
        exit 1
    fi
    echo "fuzz_$target: $(grep -E '^stat::number_of_executed_units' "$log")"
    rm -rf "$corpus" "$log"
done

echo "== thread sanitizer (clang)"
# The libraries with threads of their own: the service's I/O threads and
# worker pool (run as a child server too), the engine's background loading,
# the bank's database queue, the exam room's hand-in writer, the streaming
# extractor's unpacking thread, the offline verifier's pool, and the hand-back
# to the main thread they share. Only their test executables are built; ctest
# runs them by label.
tsan_tests=(server_test service_load_test engine_test bank_test prep_test catalogue_test
    workspace_test main_thread_test)
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DORVANE_WERROR=ON -DORVANE_TSAN=ON
cmake --build "$tsan" --parallel "$jobs" --target "${tsan_tests[@]}"
# Every process writes its reports to a file of its own, child servers
# included: a race as a server shuts down fails no test, but fails this step.
# halt_on_error ends a racing child server at once, so its test fails too.
# The kill trials test crash safety, not threads, and take minutes here; the
# two-process writers test likewise tests processes, and under the sanitizer's
# slowdown one process can outwait the settings lock's two seconds.
# Five workspace tests are left out: QtKeychain's D-Bus thread (two tests ask
# the desktop's secret store) and the global thread pool's queue hand work
# over under QtCore's futex locks, which the sanitizer cannot see, and their
# frames are QtCore's unnamed internals, so no suppression can name them
# without hiding every race on a Qt thread (the fourth and fifth, a damaged
# verifier file and a copied or forged one, run pool tasks back to back: the
# sanitizer has seen a QString's buffer written by two pool threads in turn).
reports="$tsan/reports"
rm -rf "$reports" && mkdir -p "$reports"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:log_path=$reports/tsan:suppressions=$root/scripts/tsan-suppressions.txt"
if ! ctest --test-dir "$tsan" --output-on-failure --parallel "$jobs" --timeout 900 \
    -L "^($(IFS='|'; echo "${tsan_tests[*]}"))\$" \
    -E '^(StoreCrashTest\.|TwoWritersTest\.|CredentialStoreTest\.(DesktopKeychainWithoutASession|TellsWhetherASecretStoreAnswers)|OfflineVerifierTest\.(AnAccountSignedInBeforeIsChecked|ADamagedFileCountsAsNeverSignedIn|WithASecretStoreACopiedOrForgedFileIsRefused))' ||
    [ -n "$(ls -A "$reports")" ]; then
    cat "$reports"/* 2>/dev/null || true
    exit 1
fi
unset TSAN_OPTIONS

echo "== architecture graph"
"$root/scripts/architecture-graph.sh" --check

echo "== formatting"
cd "$root"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
