// The clean program of the sanitizer gate's test: ends with the status its argument gives (0
// without one), having done nothing a sanitizer reports.
#include <cstdlib>

int main(int argc, char** argv) {
    return argc > 1 ? std::atoi(argv[1]) : 0;
}
