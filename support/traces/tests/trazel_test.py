"""Trazel judged from outside C++: records built with ctypes, traces drawn into a QImage
through the library, the PNG read back with PIL and compared with the pixels the
conversions promise."""
import ctypes
import math
import os
import sys
import tempfile
import unittest

from PIL import Image

BIN = os.environ.get("LUMIVO_BIN_DIR", "build/bin")
FENNICK = ctypes.CDLL(os.path.join(BIN, "libFennick.so"))
TRAZEL = ctypes.CDLL(os.path.join(BIN, "libTrazel.so"))
CANVAS = ctypes.CDLL(os.path.join(BIN, "libTrazelTestCanvas.so"))

NO_VALUE = 1.7976931348623e308
INVALID_PIXEL = -2147483647
RED, YELLOW, GREEN, BLUE = 0x0000FF, 0x10F3F7, 0x00FF00, 0xFF0000
DBM, DBUV = 22, 24


class Series(ctypes.Structure):
    _pack_ = 4
    _fields_ = [("SampleCount", ctypes.c_int32), ("InUse", ctypes.c_int16), ("pad1", ctypes.c_uint8 * 2),
                ("Samples", ctypes.c_uint32), ("Reserved1", ctypes.c_int16), ("StoredUnit", ctypes.c_uint8),
                ("Tag", ctypes.c_uint8), ("ConversionParameter", ctypes.c_double), ("DisplayUnit", ctypes.c_uint8),
                ("pad2", ctypes.c_uint8 * 3), ("Reserved2", ctypes.c_double), ("Reserved3", ctypes.c_double),
                ("Reserved4", ctypes.c_uint8), ("pad3", ctypes.c_uint8 * 3), ("Colour", ctypes.c_uint32)]


class TraceSet(ctypes.Structure):
    _pack_ = 4
    _fields_ = [("XStep", ctypes.c_double), ("XFirst", ctypes.c_double), ("XLast", ctypes.c_double),
                ("YPerDivision", ctypes.c_double), ("YBottom", ctypes.c_double), ("YTop", ctypes.c_double),
                ("SeriesCount", ctypes.c_int16), ("pad", ctypes.c_int16), ("Series", Series * 4)]


class Diagram(ctypes.Structure):
    _pack_ = 4
    _fields_ = [("Reserved0", ctypes.c_uint8 * 12), ("LabelColumn", ctypes.c_int32 * 4),
                ("Reserved1", ctypes.c_uint8 * 28), ("YStep", ctypes.c_double), ("YMin", ctypes.c_double),
                ("YMax", ctypes.c_double), ("YStep2", ctypes.c_double), ("YMin2", ctypes.c_double),
                ("YMax2", ctypes.c_double), ("XLogLow", ctypes.c_double), ("XStart", ctypes.c_double),
                ("XStop", ctypes.c_double), ("LogX", ctypes.c_uint8), ("Reserved2", ctypes.c_uint8),
                ("pad", ctypes.c_uint8 * 2), ("PixelLeft", ctypes.c_int32), ("PixelTop", ctypes.c_int32),
                ("PixelRight", ctypes.c_int32), ("PixelBottom", ctypes.c_int32)]


P = ctypes.POINTER
D, I16, I32, U32 = ctypes.c_double, ctypes.c_int16, ctypes.c_int32, ctypes.c_uint32
for name, res, args in [
        ("SwpDrawTraces", I16, [ctypes.c_void_p, P(TraceSet), P(Diagram)]),
        ("SwpGetNofYseries", I16, [P(TraceSet)]),
        ("SwpYvalueIsValid", I16, [D]),
        ("SwpXsampleToXvalue", D, [I32, P(TraceSet)]),
        ("SwpXvalueToXsample", I32, [D, P(TraceSet)]),
        ("SwpXvalueToXpixel", I32, [D, P(Diagram)]),
        ("SwpXpixelToXvalue", D, [I32, P(Diagram)]),
        ("SwpXsampleToXpixel", I32, [I32, P(Diagram), P(TraceSet)]),
        ("SwpYvalueToYpixel", I32, [D, P(Series), P(Diagram)]),
        ("SwpYpixelToYvalue", D, [I32, P(Series), P(Diagram)]),
        ("SwpXsampleToYvalue", D, [I32, P(Series)]),
        ("SwpXsampleToYpixel", I32, [I32, P(Series), P(Diagram)]),
        ("SwpXvalueToYvalue", D, [D, I16, P(TraceSet)])]:
    fn = getattr(TRAZEL, name)
    fn.restype, fn.argtypes = res, args
FENNICK.GenElemsAllocDbl.argtypes = [P(U32), I32, I16]
FENNICK.GenElemsDblSet.argtypes = [P(U32), I32, D]
FENNICK.GenElemsFree.argtypes = [P(U32)]
CANVAS.TestCanvasCreate.restype = ctypes.c_void_p
CANVAS.TestCanvasCreate.argtypes = [I32, I32]
CANVAS.TestCanvasSavePng.argtypes = [ctypes.c_void_p, ctypes.c_char_p]


def colour_rgb(ref):
    return (ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF)


class Plot:
    """One trace set and diagram with blocks from Fennick, freed again at the end."""

    def __init__(self, left=10, top=10, right=210, bottom=130, x_first=0.0, x_last=630.0, y_min=-100.0, y_max=20.0):
        self.set, self.diagram = TraceSet(), Diagram()
        self.set.XFirst, self.set.XLast = x_first, x_last
        d = self.diagram
        d.PixelLeft, d.PixelTop, d.PixelRight, d.PixelBottom = left, top, right, bottom
        d.XStart, d.XStop, d.YMin, d.YMax = x_first, x_last, y_min, y_max
        self.blocks = []

    def add(self, values, colour, stored=DBM, display=DBM):
        s = self.set.Series[self.set.SeriesCount]
        h = U32(0)
        assert FENNICK.GenElemsAllocDbl(ctypes.byref(h), len(values), 0) == 0
        for i, v in enumerate(values):
            FENNICK.GenElemsDblSet(ctypes.byref(h), i, v)
        s.SampleCount, s.InUse, s.Samples, s.Colour = len(values), -1, h.value, colour
        s.StoredUnit, s.DisplayUnit = stored, display
        self.blocks.append(h)
        self.set.SeriesCount += 1
        return s

    def draw(self, width=220, height=140):
        dc = CANVAS.TestCanvasCreate(width, height)
        self.assert_drawn = TRAZEL.SwpDrawTraces(dc, ctypes.byref(self.set), ctypes.byref(self.diagram))
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "traces.png")
            assert CANVAS.TestCanvasSavePng(dc, path.encode()) == 0
            image = Image.open(path).convert("RGB")
            image.load()
        return image

    def x_pixel(self, k):
        return TRAZEL.SwpXsampleToXpixel(k, ctypes.byref(self.diagram), ctypes.byref(self.set))

    def y_pixel(self, value, series):
        return TRAZEL.SwpYvalueToYpixel(value, ctypes.byref(series), ctypes.byref(self.diagram))

    def free(self):
        for h in self.blocks:
            FENNICK.GenElemsFree(ctypes.byref(h))


def pixels_of(image, colour):
    rgb = colour_rgb(colour)
    w, h = image.size
    data = image.load()
    return {(x, y) for y in range(h) for x in range(w) if data[x, y] == rgb}


class Layout(unittest.TestCase):
    def test_records_have_the_shared_sizes(self):
        self.assertEqual(ctypes.sizeof(Series), 52)
        self.assertEqual(ctypes.sizeof(TraceSet), 260)
        self.assertEqual(ctypes.sizeof(Diagram), 148)
        self.assertEqual(Diagram.PixelLeft.offset, 132)
        self.assertEqual(Series.Colour.offset, 48)


class LinearDrawing(unittest.TestCase):
    def setUp(self):
        self.plot = Plot()
        self.addCleanup(self.plot.free)

    def test_traces_gaps_points_and_units(self):
        red = [-90 + (k % 100) * 0.3 for k in range(630)]
        for k in list(range(200, 260)) + list(range(290, 300)) + list(range(301, 311)) + [401]:
            red[k] = NO_VALUE if k % 2 else -NO_VALUE
        s_red = self.plot.add(red, RED)
        s_yellow = self.plot.add([-100.0] * 630, YELLOW, stored=DBM, display=DBUV)  # 6.99 dBuV
        self.plot.add([], GREEN)
        image = self.plot.draw()
        self.assertEqual(self.plot.assert_drawn, 3)
        reds = pixels_of(image, RED)

        valid = [k for k in range(630) if abs(red[k]) != NO_VALUE]
        for k in valid:
            self.assertIn((self.plot.x_pixel(k), self.plot.y_pixel(red[k], s_red)), reds, k)

        # No red between the last sample before a gap and the first after it.
        gap = range(self.plot.x_pixel(199) + 1, self.plot.x_pixel(260))
        self.assertTrue(len(gap) > 10)
        self.assertFalse({p for p in reds if p[0] in gap})
        # A valid sample between missing ones is one pixel.
        lone = range(self.plot.x_pixel(289) + 1, self.plot.x_pixel(311))  # columns of the missing runs' own
        self.assertEqual({p for p in reds if p[0] in lone}, {(self.plot.x_pixel(300), self.plot.y_pixel(red[300], s_red))})
        # Nothing outside the samples' columns; sample 629 is the last one drawn.
        self.assertEqual(min(p[0] for p in reds), self.plot.x_pixel(0))
        self.assertEqual(max(p[0] for p in reds), self.plot.x_pixel(629))

        # dBm shown as dBuV: one row at 20 - 6.99 below the top, from sample 0 to sample 629.
        row = 10 + int(20 - (-100 + 106.98970004336019) + 0.5)
        self.assertEqual(self.plot.y_pixel(-100.0, s_yellow), row)
        self.assertEqual(pixels_of(image, YELLOW), {(x, row) for x in range(10, 211)})
        self.assertFalse(pixels_of(image, GREEN))

    def test_valid_missing_valid_valid(self):
        values = [NO_VALUE] * 630
        values[0], values[2], values[3] = -50.0, -40.0, -30.0
        self.plot.diagram.XStop = 3.0
        self.plot.diagram.PixelRight = 10 + 3 * 40  # 40 pixels a sample
        s = self.plot.add(values, BLUE)
        image = self.plot.draw()
        blues = pixels_of(image, BLUE)
        xs = [self.plot.x_pixel(k) for k in range(4)]
        ys = [self.plot.y_pixel(v, s) for v in values[:4]]
        self.assertEqual(xs, [10, 50, 90, 130])
        self.assertEqual({p for p in blues if p[0] < 80}, {(10, ys[0])})
        between = [p for p in blues if 90 <= p[0] <= 130]
        self.assertEqual(len(between), 41)  # one pixel a column, both ends included
        self.assertIn((90, ys[2]), blues)
        self.assertIn((130, ys[3]), blues)

    def test_too_few_positions_draw_nothing(self):
        self.plot.add([-50.0] * 630, RED)
        self.plot.diagram.XStop = 1.0
        self.assertFalse(pixels_of(self.plot.draw(), RED))


class LogDrawing(unittest.TestCase):
    def test_log_axis_starts_at_lower_limit(self):
        plot = Plot(x_first=1000.0, x_last=631000.0)
        self.addCleanup(plot.free)
        d = plot.diagram
        d.LogX, d.XStart, d.XLogLow, d.XStop = 1, 0.0, 1000.0, 631000.0
        values = [-100 + k * 100 / 630 for k in range(630)]
        s = plot.add(values, RED)
        reds = pixels_of(plot.draw(), RED)
        decades = math.log10(631000.0) - 3
        for k in range(630):
            x = 1000.0 + k * 630000.0 / 630
            want = 10 + int(200 * (math.log10(x) - 3) / decades + 0.5)
            self.assertEqual(plot.x_pixel(k), want, k)
            self.assertIn((want, plot.y_pixel(values[k], s)), reds, k)
        # Sample 100 sits where the log axis puts it, far from its linear place.
        y100 = plot.y_pixel(values[100], s)
        self.assertNotIn((10 + int(200 * 100 / 630 + 0.5), y100), reds)

    def test_no_log_axis_draws_nothing(self):
        plot = Plot(x_first=1000.0, x_last=631000.0)
        self.addCleanup(plot.free)
        plot.diagram.LogX, plot.diagram.XStart, plot.diagram.XLogLow = 1, 0.0, -5.0
        plot.add([-50.0] * 630, RED)
        self.assertEqual(plot.x_pixel(10), INVALID_PIXEL)
        self.assertFalse(pixels_of(plot.draw(), RED))


class Conversions(unittest.TestCase):
    def setUp(self):
        self.plot = Plot()
        self.addCleanup(self.plot.free)
        self.s = self.plot.add([float(k) for k in range(630)], RED)
        self.set, self.d = ctypes.byref(self.plot.set), ctypes.byref(self.plot.diagram)

    def test_samples_and_x(self):
        self.assertEqual(TRAZEL.SwpYvalueIsValid(NO_VALUE), 0)
        self.assertEqual(TRAZEL.SwpYvalueIsValid(-NO_VALUE), 0)
        self.assertEqual(TRAZEL.SwpYvalueIsValid(0.0), -1)
        self.assertEqual(TRAZEL.SwpGetNofYseries(self.set), 1)
        self.assertEqual(TRAZEL.SwpGetNofYseries(None), 0)
        for k, want in [(-1, NO_VALUE), (0, 0.0), (315, 315.0), (630, 630.0), (631, NO_VALUE)]:
            self.assertEqual(TRAZEL.SwpXsampleToXvalue(k, self.set), want)
        for x, want in [(0.0, 0), (10.49, 10), (10.5, 11), (-0.6, 0), (-1.6, -1), (1e300, 2147483647), (-1e300, -2147483646),
                        (NO_VALUE, 2147483647)]:
            self.assertEqual(TRAZEL.SwpXvalueToXsample(x, self.set), want, x)
        for px in (10, 77, 210):
            x = TRAZEL.SwpXpixelToXvalue(px, self.d)
            self.assertEqual(TRAZEL.SwpXvalueToXpixel(x, self.d), px)
        self.assertEqual(TRAZEL.SwpXvalueToXpixel(NO_VALUE, self.d), INVALID_PIXEL)
        self.assertEqual(TRAZEL.SwpXvalueToXpixel(1e300, self.d), 2147483647)
        self.assertEqual(TRAZEL.SwpXvalueToXpixel(-1e300, self.d), -2147483646)
        self.assertEqual(TRAZEL.SwpXvalueToXpixel(float("nan"), self.d), INVALID_PIXEL)

        flat = TraceSet()
        flat.XFirst = flat.XLast = 5.0
        self.assertEqual(TRAZEL.SwpXvalueToXsample(5.0, ctypes.byref(flat)), INVALID_PIXEL)
        self.plot.diagram.PixelRight = self.plot.diagram.PixelLeft
        self.assertEqual(TRAZEL.SwpXpixelToXvalue(50, self.d), 0.0)

    def test_y_values_and_pixels(self):
        s = ctypes.byref(self.s)
        self.assertEqual(TRAZEL.SwpYvalueToYpixel(20.0, s, self.d), 10)
        self.assertEqual(TRAZEL.SwpYvalueToYpixel(-100.0, s, self.d), 130)
        self.assertEqual(TRAZEL.SwpYvalueToYpixel(NO_VALUE, s, self.d), INVALID_PIXEL)
        self.assertAlmostEqual(TRAZEL.SwpYpixelToYvalue(70, s, self.d), -40.0)
        self.assertEqual(TRAZEL.SwpXsampleToYvalue(629, s), 629.0)
        self.assertEqual(TRAZEL.SwpXsampleToYvalue(630, s), NO_VALUE)
        self.assertEqual(TRAZEL.SwpXsampleToYpixel(5, s, self.d), 10 + int(120 * 15 / 120 + 0.5))
        self.assertEqual(TRAZEL.SwpXvalueToYvalue(100.4, 0, self.set), 100.0)
        self.assertEqual(TRAZEL.SwpXvalueToYvalue(-0.1, 0, self.set), NO_VALUE)
        self.assertEqual(TRAZEL.SwpXvalueToYvalue(100.0, 1, self.set), NO_VALUE)

        self.s.DisplayUnit = 0
        self.assertEqual(TRAZEL.SwpYvalueToYpixel(0.0, s, self.d), INVALID_PIXEL)
        self.s.DisplayUnit = DBM
        # A tiny y span saturates instead of overflowing; equal ends have no pixel.
        self.plot.diagram.YMin, self.plot.diagram.YMax = 0.0, 1e-300
        self.assertEqual(TRAZEL.SwpYvalueToYpixel(1.0, s, self.d), -2147483646)
        self.assertEqual(TRAZEL.SwpYvalueToYpixel(-1.0, s, self.d), 2147483647)
        self.plot.diagram.YMax = 0.0
        self.assertEqual(TRAZEL.SwpYvalueToYpixel(1.0, s, self.d), INVALID_PIXEL)
        self.assertEqual(TRAZEL.SwpYpixelToYvalue(5, s, self.d), NO_VALUE)

    def test_series_count_beyond_the_record(self):
        self.plot.set.SeriesCount = 7
        self.assertEqual(TRAZEL.SwpXvalueToYvalue(10.0, 5, self.set), NO_VALUE)
        dc = CANVAS.TestCanvasCreate(20, 20)
        self.assertEqual(TRAZEL.SwpDrawTraces(dc, self.set, self.d), 4)
        with tempfile.TemporaryDirectory() as tmp:
            self.assertEqual(CANVAS.TestCanvasSavePng(dc, os.path.join(tmp, "x.png").encode()), 0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
