// draw-images: draws every bundle picture the client names into a folder, at the screen's scale.
//
//   draw-images OUTDIR [--scale N] [--sheet FILE.png]
//   draw-images --list
//
// A picture whose file already holds the same bytes is left alone, so rebuilding keeps file times steady.

#include "Painter.h"
#include "Pictures.h"

#include "Platform/Graphics/CGContext.h"
#include "Platform/Graphics/UIFont.h"
#include "Platform/Graphics/UIImage.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// Compares the whole old content with the new bytes and, if they differ, writes a neighbouring
// temporary file and renames it over the target. Returns true when the file holds the bytes
// already, false when writing or renaming fails.
bool writeIfChanged(const fs::path& path, const std::string& bytes) {
    {
        // The inner scope closes the old file before the rename, since some systems refuse to
        // replace a file that is open. A missing file simply falls through to the write.
        std::ifstream in(path, std::ios::binary);
        if (in) {
            const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == bytes) return true;
        }
    }
    // The temporary file sits in the same folder, so the rename stays within one file system and
    // needs no copying.
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    std::error_code ec;
    // The error_code form reports failure through the return value instead of throwing, so one bad
    // file does not stop the run.
    fs::rename(temp, path, ec);
    return !ec;
}

// Every picture on a chequered ground with its name, for looking at them all at once.
bool writeSheet(const fs::path& file, double scale) {
    // Lengths are in points; eight columns of 110 make the sheet 880 wide.
    const double cell = 110, label = 14, columns = 8;
    const auto& all = drawimages::pictures();
    double x = 0, y = 0, rowHeight = 0;
    struct Placed {
        const drawimages::Picture* p;
        double x, y, w, h;
    };
    std::vector<Placed> placed;
    for (const auto& p : all) {
        // Shrinks large pictures to at most two cells wide and three high, and never enlarges
        // small ones. A 320 by 480 page gets min(210 / 320, 320 / 480) = 0.656 and is drawn 210 by
        // 315.
        const double fit = std::min(1.0, std::min((cell * 2 - 10) / p.width, (cell * 3 - 10) / p.height));
        const double w = std::max(cell, p.width * fit + 10), h = p.height * fit + label + 10;
        // Starts a new row when the picture would cross the right edge. The widest slot is 220, so
        // it always fits in an empty row.
        if (x + w > cell * columns) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        placed.push_back({&p, x, y, p.width * fit, p.height * fit});
        x += w;
        rowHeight = std::max(rowHeight, h);
    }
    // y counts finished rows only, so the last row's height is added here. All places are worked
    // out first because the context needs its full height when it is created.
    const double height = y + rowHeight;
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(cell * columns, height), true, scale);
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return false;
    ctx->setFillColor(0.82, 0.84, 0.86, 1);
    ctx->fillRect(CGRectMake(0, 0, cell * columns, height));
    ctx->setFillColor(0.74, 0.76, 0.78, 1);
    // Odd rows start 10 points further right, which gives the chequered pattern: cy = 10 starts at
    // 10, cy = 20 at 0 again. It makes transparent areas visible.
    for (double cy = 0; cy < height; cy += 10)
        for (double cx = std::fmod(cy / 10, 2) * 10; cx < cell * columns; cx += 20)
            ctx->fillRect(CGRectMake(cx, cy, 10, 10));
    const auto font = UIFont::systemFontOfSize(9);
    for (const auto& pl : placed) {
        auto image = drawimages::paint(*pl.p, scale);
        // A picture that could not be painted leaves its slot with the name alone, and the sheet
        // is still made.
        if (image) image->drawInRect(CGRectMake(pl.x + 5, pl.y + 5, pl.w, pl.h));
        ctx->setFillColor(0, 0, 0, 1);
        drawAtPoint(pl.p->name, CGPointMake(pl.x + 5, pl.y + 5 + pl.h + 1), cell - 8, font,
                    NSLineBreakByTruncatingMiddle);
    }
    auto sheet = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return sheet && writeIfChanged(file, UIImagePNGRepresentation(sheet));
}

int usage() {
    std::cerr << "usage: draw-images OUTDIR [--scale N] [--sheet FILE.png]\n       draw-images --list\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    fs::path outDir, sheet;
    double scale = 2;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Lists at once and ends, so later arguments are not looked at and no folder is created.
        if (arg == "--list") {
            for (const auto& p : drawimages::pictures())
                std::cout << p.name << ".png\n";
            return 0;
        } else if (arg == "--scale" && i + 1 < argc) {
            scale = std::atof(argv[++i]);
            // atof gives 0 for text that is not a number, which this refuses. Writing the test as
            // a negated range also refuses NaN, as comparisons with it are false.
            if (!(scale > 0 && scale <= 4)) return usage();
        } else if (arg == "--sheet" && i + 1 < argc) {
            sheet = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && outDir.empty()) {
            // Only the first plain argument is taken as the folder; a second one, an unknown
            // option, or an option lacking its value ends in the usage text.
            outDir = arg;
        } else {
            return usage();
        }
    }
    if (outDir.empty()) return usage();
    std::error_code ec;
    // A folder that exists already is not an error, so the tool can run repeatedly on the same
    // one.
    fs::create_directories(outDir, ec);
    if (ec) {
        std::cerr << "draw-images: cannot create " << outDir << ": " << ec.message() << "\n";
        return 1;
    }
    int failures = 0;
    for (const auto& p : drawimages::pictures()) {
        auto image = drawimages::paint(p, scale);
        const std::string bytes = UIImagePNGRepresentation(image);
        // Empty bytes count as a failure and are not written, so an earlier file of that name
        // stays as it was. The loop carries on, reporting each failed picture.
        if (bytes.empty() || !writeIfChanged(outDir / (p.name + ".png"), bytes)) {
            std::cerr << "draw-images: could not write " << p.name << ".png\n";
            ++failures;
        }
    }
    // The sheet is drawn at scale 1 whatever --scale says; that option affects only the separate
    // files.
    if (!sheet.empty() && !writeSheet(sheet, 1)) {
        std::cerr << "draw-images: could not write the sheet " << sheet << "\n";
        ++failures;
    }
    // Exit codes are 0 for success, 1 for a failed folder or picture, and 2, from usage(), for bad
    // arguments.
    return failures ? 1 : 0;
}
