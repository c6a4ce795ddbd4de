# Sourced by scripts/test and scripts/sanitize: the compiler flags and run-time options of a sanitizer
# build. Call `sanitizer_mode MODE` with MODE "address,undefined" (or "undefined,address") or
# "thread"; it sets SAN_BUILD_DIR, SAN_FLAGS (an array of cmake arguments) and exports the sanitizer's
# options. Answers 2 for any other mode.
SAN_DIR=${SAN_DIR:-"$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"}
sanitizer_mode() {
  local flags
  case "$1" in
    address,undefined|undefined,address)
      SAN_BUILD_DIR=build-asan
      flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
      SAN_FLAGS=(-DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags"
                 -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
                 -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined")
      # abort_on_error=0: a report ends the process with an error status rather than SIGABRT, which
      # the app's crash reporter would catch while the sanitizer is still reporting (it then hangs).
      # intercept_tls_get_addr=0: this toolchain's sanitizer runtime misreads the dynamic TLS
      # records glibc 2.36 keeps for the libraries loaded with the app (its leak tracer then
      # crashes at exit). Those blocks are heap blocks the thread's TLS vector points at, so the
      # leak check still sees what they hold.
      export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:intercept_tls_get_addr=0:${ASAN_OPTIONS:-}"
      # The end-to-end kill loop relaunches the instrumented app for every cycle: fewer cycles
      # keep it within its time limit (the ordinary build runs all 50).
      export TINTORA_KILL_CYCLES=${TINTORA_KILL_CYCLES:-10}
      export LSAN_OPTIONS="suppressions=$SAN_DIR/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
      export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$SAN_DIR/ubsan.supp:${UBSAN_OPTIONS:-}"
      ;;
    thread)
      SAN_BUILD_DIR=build-tsan
      flags="-fsanitize=thread -fno-omit-frame-pointer"
      SAN_FLAGS=(-DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags"
                 -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread")
      export TINTORA_KILL_CYCLES=${TINTORA_KILL_CYCLES:-10}
      # history_size=7: the longest access history, so that the earlier side of a report keeps its
      # stack; a suppression for a library (OpenCV's TBB workers) can only match a stack it sees.
      export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:history_size=7:suppressions=$SAN_DIR/tsan.supp:${TSAN_OPTIONS:-}"
      ;;
    *) return 2 ;;
  esac
}
