// Writing pictures from a device context. The encodings of a 1920 x 1080 screen-like picture
// are timed on their own (the file is not written), and whole writes of a photo-like
// 1920 x 1080 picture (encoding, temporary file, sync, rename over the target). PNG is
// timed against libpng called directly with the same settings in the same rounds (counter
// ours_per_libpng, the median of per-round ratios: below 1 ours is faster); PCX and BMP
// alone (counter median_ms) for the comparison with PIL in pictures_vs_pil.py, which hands
// over its pictures in LUMIVO_BENCH_PICTURE and LUMIVO_BENCH_PHOTO and its folder in
// LUMIVO_BENCH_DIR. The whole write of a 642 x 442 instrument screen is timed as before.
#include <benchmark/benchmark.h>

#include <png.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// Like a photograph: light falling off over the height, soft shapes and finer texture of
// random value lattices, and sensor noise on every pixel.
QImage photo(int width, int height) {
    std::mt19937 random(5);
    auto lattice = [&](int spacing) {
        const int cols = width / spacing + 2, rows = height / spacing + 2;
        std::vector<float> v(size_t(cols * rows));
        std::uniform_real_distribution<float> value(-1, 1);
        for (float& x : v) x = value(random);
        return [v, cols, spacing](int x, int y) {
            const float fx = float(x) / float(spacing), fy = float(y) / float(spacing);
            const int ix = int(fx), iy = int(fy);
            const float tx = fx - float(ix), ty = fy - float(iy);
            auto at = [&](int cx, int cy) { return v[size_t(cy * cols + cx)]; };
            return (at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx) * (1 - ty) +
                   (at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx) * ty;
        };
    };
    std::normal_distribution<float> noise(0, 6);
    QImage image(width, height, QImage::Format_RGB32);
    const std::function<float(int, int)> shapes[3] = {lattice(60), lattice(60), lattice(60)};
    const std::function<float(int, int)> texture[3] = {lattice(7), lattice(7), lattice(7)};
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const float light = 200 - 120 * float(y) / float(height);
        for (int x = 0; x < width; ++x) {
            int c[3];
            for (int k = 0; k < 3; ++k)
                c[k] = std::clamp(int(std::lround(light * (0.8f - 0.1f * float(k)) + 60 * shapes[k](x, y) +
                                                  25 * texture[k](x, y) + noise(random))),
                                  0, 255);
            row[x] = qRgb(c[0], c[1], c[2]);
        }
    }
    return image;
}

// A picture handed over in the environment variable, else the one made here.
QImage picture(const char* variable, QImage (*make)(int, int)) {
    const QByteArray given = qgetenv(variable);
    QImage image = given.isEmpty() ? make(1920, 1080) : QImage(QString::fromLocal8Bit(given));
    return image.convertToFormat(QImage::Format_RGB32);
}
QImage largePicture() { return picture("LUMIVO_BENCH_PICTURE", screen); }
QImage photoPicture() { return picture("LUMIVO_BENCH_PHOTO", photo); }

// A folder for the written files: the one handed over (so that both sides of a comparison
// write to the same file system), else a temporary one.
QString benchFolder() {
    const QByteArray given = qgetenv("LUMIVO_BENCH_DIR");
    return given.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(given);
}

struct Fixture {
    explicit Fixture(QImage picture) : image(std::move(picture)), dc(gdi::createDc(&image)) {}
    ~Fixture() { gdi::deleteDc(dc); }
    std::string path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }
    QImage image;
    gdi::HDC dc;
    QTemporaryDir dir{benchFolder() + "/pixlor-bench-XXXXXX"};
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
// filters, into a vector reserved at the rows' size, or into a file when one is given.
bool libpngDirect(const std::vector<uint8_t>& rgb, int width, int height, std::vector<uint8_t>& out,
                  FILE* file = nullptr) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    if (file) {
        png_init_io(png, file);
    } else {
        out.clear();
        out.reserve(rgb.size());
        png_set_write_fn(png, &out, appendToVector, nullptr);
    }
    png_set_IHDR(png, info, uint32_t(width), uint32_t(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, rgb.data() + size_t(y) * size_t(width) * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The peer's whole write: libpng into a buffered temporary file beside the target, flushed,
// synced to the disk and renamed over the target.
bool libpngFile(const std::vector<uint8_t>& rgb, int width, int height, const std::string& path) {
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wbe");
    if (!file) return false;
    std::vector<uint8_t> unused;
    bool ok = libpngDirect(rgb, width, height, unused, file);
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(::fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

std::vector<uint8_t> rgbRows(const QImage& image) {
    const QImage rgbImage = image.convertToFormat(QImage::Format_RGB888);
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(image.width()) * size_t(image.height()) * 3);
    for (int y = 0; y < image.height(); ++y)
        rgb.insert(rgb.end(), rgbImage.constScanLine(y), rgbImage.constScanLine(y) + image.width() * 3);
    return rgb;
}

// Times ours and the peer in alternating order each round; sets ours as the iteration time
// and the counter ours_per_libpng.
void pairedRounds(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& peer) {
    std::vector<double> ratios;
    for (auto _ : state) {
        double oursSeconds = 0, peerSeconds = 0;
        // Each first in turn, so drift on a shared machine hits both alike.
        if (ratios.size() % 2) {
            peerSeconds = secondsOf(peer);
            oursSeconds = secondsOf(ours);
        } else {
            oursSeconds = secondsOf(ours);
            peerSeconds = secondsOf(peer);
        }
        state.SetIterationTime(oursSeconds);
        ratios.push_back(oursSeconds / peerSeconds);
    }
    state.counters["ours_per_libpng"] = median(ratios);
    state.counters["rounds"] = double(ratios.size());
}

void BM_PngEncodeAgainstLibpng(benchmark::State& state) {
    Fixture f(largePicture());
    const int w = f.image.width(), h = f.image.height();
    const std::vector<uint8_t> rgb = rgbRows(f.image);
    size_t oursSize = 0, peerSize = 0;
    pairedRounds(
        state,
        [&] {
            pxl_buffer png{};
            if (!pixlor::encodeDcAsPng(f.dc, w, h, png)) state.SkipWithError("not encoded");
            oursSize = png.size;
            pxl_buffer_free(&png);
        },
        [&] {
            std::vector<uint8_t> out;
            if (!libpngDirect(rgb, w, h, out)) state.SkipWithError("peer failed");
            peerSize = out.size();
        });
    if (oursSize != peerSize) state.SkipWithError("the two PNG files differ in size");
}
BENCHMARK(BM_PngEncodeAgainstLibpng)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_PngWritePhotoAgainstLibpng(benchmark::State& state) {
    Fixture f(photoPicture());
    const int w = f.image.width(), h = f.image.height();
    const std::vector<uint8_t> rgb = rgbRows(f.image);
    const std::string ours = f.path("ours.png"), peer = f.path("peer.png");
    pairedRounds(
        state,
        [&] {
            if (ImgDcToPng(ours.c_str(), f.dc, int16_t(h), int16_t(w)) != kPixlorOk) state.SkipWithError("not written");
        },
        [&] {
            if (!libpngFile(rgb, w, h, peer)) state.SkipWithError("peer failed");
        });
    if (QFileInfo(QString::fromStdString(ours)).size() != QFileInfo(QString::fromStdString(peer)).size())
        state.SkipWithError("the two PNG files differ in size");
}
BENCHMARK(BM_PngWritePhotoAgainstLibpng)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// Times job alone; the counter median_ms is the median time of one.
void timedAlone(benchmark::State& state, const std::function<void()>& job) {
    std::vector<double> times;
    for (auto _ : state) {
        const double seconds = secondsOf(job);
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1e3);
    }
    state.counters["median_ms"] = median(times);
}

void BM_PcxEncode(benchmark::State& state) {
    Fixture f(largePicture());
    timedAlone(state, [&] {
        pxl_buffer pcx{};
        int32_t progress = 0;
        if (!pixlor::encodeDcAsPcx(f.dc, f.image.width(), f.image.height(), [&progress] { ++progress; }, pcx))
            state.SkipWithError("not encoded");
        benchmark::DoNotOptimize(pcx.data);
        pxl_buffer_free(&pcx);
    });
}
BENCHMARK(BM_PcxEncode)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BmpEncode(benchmark::State& state) {
    const QImage picture = largePicture();
    timedAlone(state, [&] { benchmark::DoNotOptimize(gdi::encodeBitmap(picture)); });
}
BENCHMARK(BM_BmpEncode)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PcxWritePhoto(benchmark::State& state) {
    Fixture f(photoPicture());
    const std::string path = f.path("photo.pcx");
    timedAlone(state, [&] {
        int32_t progress = 0;
        if (ImgDcToPcx(path.c_str(), f.dc, int16_t(f.image.width()), int16_t(f.image.height()), 1, &progress) !=
            kPixlorOk)
            state.SkipWithError("write failed");
    });
}
BENCHMARK(BM_PcxWritePhoto)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BmpWritePhoto(benchmark::State& state) {
    Fixture f(photoPicture());
    const QString path = QString::fromStdString(f.path("photo.bmp"));
    timedAlone(state, [&] {
        if (!gdi::saveBitmap(f.image, path)) state.SkipWithError("write failed");
    });
}
BENCHMARK(BM_BmpWritePhoto)->UseManualTime()->Unit(benchmark::kMillisecond);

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
