# Sourced before running the sanitizer build's tests: the first report ends the test program.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=0:strict_init_order=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
