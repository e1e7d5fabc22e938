// imagegen OUTPUT_FOLDER: writes the ball pictures (101-104) and the two icons of the saver.
// Its output is committed under resources/; run it again only when the pictures change.
#include <cstdio>

#include "Pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: imagegen OUTPUT_FOLDER\n");
        return 2;
    }
    const auto written = imagegen::WriteAllPictures(argv[1]);
    if (written.empty()) {
        std::fprintf(stderr, "imagegen: cannot write into %s\n", argv[1]);
        return 1;
    }
    for (const auto& name : written) {
        std::printf("%s/%s\n", argv[1], name.c_str());
    }
    return 0;
}
