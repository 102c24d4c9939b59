// icons: the game's icon for the desktop's icon theme, drawn at build time.
//
// icons FOLDER SIZE... writes FOLDER/<size>x<size>/apps/octaroll.png for every size and
// FOLDER/scalable/apps/octaroll.svg: the hicolor theme's layout, which the install rules copy
// to share/icons/hicolor. Every file is the drawing of the window's icon.
// Exit status: 0 when every file is written, 1 when one cannot be, 2 for bad arguments.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/PngFile.h"
#include "platform/paint/Icon.h"

namespace fs = std::filesystem;

namespace {

bool MakeFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        std::fprintf(stderr, "icons: cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: icons FOLDER SIZE...\n");
        return 2;
    }
    const fs::path folder = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::size_t used = 0;
        int size = 0;
        try {
            size = std::stoi(argv[i], &used);
        } catch (const std::exception&) {
        }
        const std::vector<uint8_t> pixels =
            used == std::string(argv[i]).size() ? paint::DrawIcon(size) : std::vector<uint8_t>{};
        if (pixels.empty()) {
            std::fprintf(stderr, "icons: %s is not an icon size (1 to 4096)\n", argv[i]);
            return 2;
        }
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        if (!MakeFolder(folder / name / "apps")) return 1;
        std::string error;
        if (!app::WritePng(folder / name / "apps" / "octaroll.png", size, size, pixels, error)) {
            std::fprintf(stderr, "icons: %s\n", error.c_str());
            return 1;
        }
    }
    const fs::path scalable = folder / "scalable" / "apps";
    if (!MakeFolder(scalable)) return 1;
    const fs::path svg = scalable / "octaroll.svg";
    std::ofstream out(svg);
    out << paint::IconSvg();
    out.close();
    if (!out) {
        std::fprintf(stderr, "icons: cannot write %s\n", svg.c_str());
        return 1;
    }
    return 0;
}
