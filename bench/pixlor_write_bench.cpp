// Writing pictures from a device context. The encodings of a 1920 x 1080 screen-like picture
// are timed on their own (the file is not written): PNG against libpng called directly with
// the same settings in the same rounds (counter "ratio", the median of per-round ratios),
// PCX and BMP alone for the comparison with PIL in pictures_vs_pil.py, which hands over its
// picture in LUMIVO_BENCH_PICTURE. The whole write of a 642 x 442 instrument screen, file
// included, is timed as before.
#include <benchmark/benchmark.h>

#include <png.h>

#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dc_writers.h"
#include "gdi/bitmap_file.h"
#include "gdi/gdi.h"
#include "pixlor.h"

namespace {

using Clock = std::chrono::steady_clock;

// Flat areas, a trace-like gradient band and a noisy band, like a receiver's display.
QImage screen(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(3);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb c = qRgb(206, 207, 206);
            if (y < height / 11) c = qRgb(0, 0, 160);
            else if (y > height * 68 / 100 && y < height * 77 / 100) c = qRgb(x & 0xFF, 255 - (x & 0xFF), 64);
            else if (y > height * 86 / 100) c = (random() & 7) ? qRgb(20, 20, 20) : qRgb(255, 255, 0);
            image.setPixel(x, y, c);
        }
    return image;
}

// The picture of the comparison with PIL when one is handed over, else our own.
QImage largePicture() {
    const QByteArray given = qgetenv("LUMIVO_BENCH_PICTURE");
    QImage image = given.isEmpty() ? screen(1920, 1080) : QImage(QString::fromLocal8Bit(given));
    return image.convertToFormat(QImage::Format_RGB32);
}

struct Fixture {
    explicit Fixture(QImage picture) : image(std::move(picture)), dc(gdi::createDc(&image)) {}
    ~Fixture() { gdi::deleteDc(dc); }
    std::string path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }
    QImage image;
    gdi::HDC dc;
    QTemporaryDir dir;
};

double secondsOf(const std::function<void()>& job) {
    const auto start = Clock::now();
    job();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void appendToVector(png_structp png, png_bytep data, size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

// The peer: libpng called directly on 8-bit RGB rows with its default compression and
// filters, into a vector reserved at the rows' size.
bool libpngDirect(const std::vector<uint8_t>& rgb, int width, int height, std::vector<uint8_t>& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    out.clear();
    out.reserve(rgb.size());
    png_set_write_fn(png, &out, appendToVector, nullptr);
    png_set_IHDR(png, info, uint32_t(width), uint32_t(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, rgb.data() + size_t(y) * size_t(width) * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

void BM_PngEncodeAgainstLibpng(benchmark::State& state) {
    Fixture f(largePicture());
    const int w = f.image.width(), h = f.image.height();
    const QImage rgbImage = f.image.convertToFormat(QImage::Format_RGB888);
    std::vector<uint8_t> rgb;
    for (int y = 0; y < h; ++y) rgb.insert(rgb.end(), rgbImage.constScanLine(y), rgbImage.constScanLine(y) + w * 3);
    std::vector<double> ratios;
    size_t oursSize = 0, peerSize = 0;
    for (auto _ : state) {
        double ours = 0, peer = 0;
        auto runOurs = [&] {
            ours = secondsOf([&] {
                pxl_buffer png{};
                if (!pixlor::encodeDcAsPng(f.dc, w, h, png)) state.SkipWithError("not encoded");
                oursSize = png.size;
                pxl_buffer_free(&png);
            });
        };
        auto runPeer = [&] {
            peer = secondsOf([&] {
                std::vector<uint8_t> out;
                if (!libpngDirect(rgb, w, h, out)) state.SkipWithError("peer failed");
                peerSize = out.size();
            });
        };
        // Interleaved, each first in turn, so drift on a shared machine hits both alike.
        if (ratios.size() % 2) {
            runPeer();
            runOurs();
        } else {
            runOurs();
            runPeer();
        }
        state.SetIterationTime(ours);
        ratios.push_back(ours / peer);
    }
    if (oursSize != peerSize) state.SkipWithError("the two PNG files differ in size");
    state.counters["ratio"] = median(ratios);
    state.counters["rounds"] = double(ratios.size());
}
BENCHMARK(BM_PngEncodeAgainstLibpng)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_PcxEncode(benchmark::State& state) {
    Fixture f(largePicture());
    for (auto _ : state) {
        pxl_buffer pcx{};
        int32_t progress = 0;
        if (!pixlor::encodeDcAsPcx(f.dc, f.image.width(), f.image.height(), [&progress] { ++progress; }, pcx))
            state.SkipWithError("not encoded");
        benchmark::DoNotOptimize(pcx.data);
        pxl_buffer_free(&pcx);
    }
}
BENCHMARK(BM_PcxEncode)->Unit(benchmark::kMillisecond);

void BM_BmpEncode(benchmark::State& state) {
    const QImage picture = largePicture();
    for (auto _ : state) benchmark::DoNotOptimize(gdi::encodeBitmap(picture));
}
BENCHMARK(BM_BmpEncode)->Unit(benchmark::kMillisecond);

void BM_PngWrite(benchmark::State& state) {
    Fixture f(screen(642, 442));
    const std::string path = f.path("screen.png");
    for (auto _ : state)
        if (ImgDcToPng(path.c_str(), f.dc, 442, 642) != kPixlorOk) state.SkipWithError("write failed");
}
BENCHMARK(BM_PngWrite)->Unit(benchmark::kMillisecond);

void BM_PcxWrite(benchmark::State& state) {
    Fixture f(screen(642, 442));
    const std::string path = f.path("screen.pcx");
    int32_t progress = 0;
    for (auto _ : state)
        if (ImgDcToPcx(path.c_str(), f.dc, 642, 442, 1, &progress) != kPixlorOk) state.SkipWithError("write failed");
}
BENCHMARK(BM_PcxWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
