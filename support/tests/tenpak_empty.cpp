// A shared library without the companion library's functions, for the tests of a library that
// lacks them.
extern "C" int tenpak_empty_marker() {
    return 0;
}
