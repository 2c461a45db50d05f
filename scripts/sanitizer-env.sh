# Sourced before running the sanitizer build's tests: the first report ends the test program. Freed
# memory is held back from reuse up to 64 MB per program (a quarter of the default), enough for the
# short test programs' use-after-free checks and much less memory to touch.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=0:strict_init_order=1:check_initialization_order=1:quarantine_size_mb=64"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
