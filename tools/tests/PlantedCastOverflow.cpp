// A planted fault for the sanitizer gate's test: casts a double far beyond int's range to int,
// as a position gone astray would be cast to a pixel, which UndefinedBehaviorSanitizer must
// report.
int main(int argc, char**) {
    const volatile double position = 1e12 * argc;
    return static_cast<int>(position) == 0;
}
