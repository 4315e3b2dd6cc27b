// A drawing file's SVG as previews write it, for tests that render it with an outside program:
//     drawing_svg FILE [dark] [margin]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "core/excalidraw/drawing_file.h"
#include "core/excalidraw/drawing_svg.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: drawing_svg FILE [dark] [margin]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tavrik::Result<tavrik::DrawingRead> read = tavrik::read_drawing_or_empty(text);
    if (!read) {
        std::fprintf(stderr, "%s\n", read.error().c_str());
        return 1;
    }
    const bool dark = argc > 2 && std::string(argv[2]) == "dark";
    const float margin = argc > 3 ? std::strtof(argv[3], nullptr) : 16.0f;
    std::cout << tavrik::drawing_to_svg(read->drawing, dark, margin);
    return 0;
}
