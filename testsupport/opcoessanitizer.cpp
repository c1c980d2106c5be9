// Read by the undefined-behaviour checker at start-up in every test program: a finding prints
// the whole stack, so a failure in ctest's log names its caller.
extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}
