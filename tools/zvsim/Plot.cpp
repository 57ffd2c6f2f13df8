/*
 * Draws timed samples as small squares on a fixed-size cairo image and writes it as a PNG.
 * WritePlot picks the two series of a trace report and hands them to WriteSeriesPlot, which finds
 * the ranges, draws and saves. The drawing helpers share one cairo context and its state, so order
 * matters: the axes come first, because they paint the background and select the font that the
 * legends are measured and drawn with. Series follow, then the period line, then the legends,
 * whose list is complete only once the period is known.
 */
#include "zvsim/Plot.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace zvsim {
namespace {

// In pixels. The margins leave 910 by 410 for the data.
constexpr int kWidth = 1000, kHeight = 500;
constexpr double kLeft = 70, kRight = 20, kTop = 40, kBottom = 50;

// Turns seconds and milliseconds into pixel positions. Both ranges are divisors, so they must be
// above 0.
struct Axes {
    double seconds, ms;  // the ranges shown, from 0
    double X(double at) const { return kLeft + at / seconds * (kWidth - kLeft - kRight); }
    // Pixel rows count downwards, so the height is taken off the bottom edge. With a range of 44
    // ms, 10 ms lands at 450 - 10 / 44 * 410, about 357, and 90 ms is clamped to 44 and lands on
    // the top edge, 40.
    double Y(double ms) const {
        return kHeight - kBottom - std::clamp(ms, 0.0, this->ms) / this->ms * (kHeight - kTop - kBottom);
    }
};

// A round step giving about `count` ticks over `range`.
double TickStep(double range, int count) {
    // `range` must be above 0 for the logarithm. For 44 and 6, raw is 7.33 and magnitude 1, so the
    // step is 10. Rounding up keeps the number of steps within `count`.
    const double raw = range / count;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (raw <= factor * magnitude)
            return factor * magnitude;
    }
    return 10 * magnitude;
}

void DrawAxes(cairo_t* cr, const Axes& axes) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    cairo_set_line_width(cr, 1);
    char label[32];
    const double msStep = TickStep(axes.ms, 6);
    // The small allowance keeps the last tick when repeated adding has carried it just past the
    // end of the range.
    for (double ms = 0; ms <= axes.ms + 1e-9; ms += msStep) {
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        cairo_move_to(cr, kLeft, axes.Y(ms));
        cairo_line_to(cr, kWidth - kRight, axes.Y(ms));
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        std::snprintf(label, sizeof label, "%g", ms);
        cairo_move_to(cr, 10, axes.Y(ms) + 4);
        cairo_show_text(cr, label);
    }
    const double secondStep = TickStep(axes.seconds, 10);
    for (double s = 0; s <= axes.seconds + 1e-9; s += secondStep) {
        std::snprintf(label, sizeof label, "%g", s);
        cairo_move_to(cr, axes.X(s) - 6, kHeight - kBottom + 18);
        cairo_show_text(cr, label);
    }
    // The titles and the frame are black because the loop above left that as the source colour.
    cairo_move_to(cr, kWidth / 2.0 - 40, kHeight - 12);
    cairo_show_text(cr, "time (s)");
    cairo_move_to(cr, 10, kTop - 14);
    cairo_show_text(cr, "ms");
    cairo_rectangle(cr, kLeft, kTop, kWidth - kLeft - kRight, kHeight - kTop - kBottom);
    cairo_stroke(cr);
}

// Colours as 8-bit values, so the file holds exactly these.
struct Colour {
    int r, g, b;
};
// The plot test looks for these exact values, such as 26, 89, 204 as 0x1A59CC, so a change here
// needs one there.
constexpr Colour kIntervalColour{26, 89, 204}, kLatencyColour{217, 89, 26}, kPeriodColour{26, 153, 51};
void SetColour(cairo_t* cr, Colour c) {
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// Each sample is a 3 by 3 square centred on a whole pixel; unrounded edges would be blended with
// the background and lose the exact colour. An empty series draws nothing.
void DrawSeries(cairo_t* cr, const Axes& axes, const std::vector<Sample>& series, Colour colour) {
    SetColour(cr, colour);
    for (const Sample& sample : series) {
        cairo_rectangle(cr, std::round(axes.X(sample.atSeconds)) - 1, std::round(axes.Y(sample.ms)) - 1, 3,
                        3);
    }
    cairo_fill(cr);
}

void Legend(cairo_t* cr, double x, double y, const char* text, Colour colour) {
    SetColour(cr, colour);
    cairo_rectangle(cr, x, y, 12, 12);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, x + 18, y + 11);
    cairo_show_text(cr, text);
}

// Legends left to right above the plot, in a second row when one is not wide enough.
void DrawLegends(cairo_t* cr, const std::vector<std::pair<std::string, Colour>>& entries) {
    std::vector<double> widths;
    double total = 0;
    for (const auto& [text, colour] : entries) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text.c_str(), &extents);
        // 18 is the offset of the text from the left of its box, as in Legend, and 24 the space
        // before the next entry.
        widths.push_back(18 + extents.x_advance + 24);
        total += widths.back();
    }
    const bool twoRows = total > kWidth - kLeft - kRight;
    // Two rows put the boxes at 4 to 16 and 21 to 33, clear of the plot's top edge at 40.
    double x = kLeft, y = twoRows ? 4 : 14;
    for (size_t i = 0; i < entries.size(); ++i) {
        // The first entry of a row is never wrapped, or one wider than the plot would leave an
        // empty row above it.
        if (twoRows && x > kLeft && x + widths[i] > kWidth - kRight) {
            x = kLeft;
            y += 17;
        }
        Legend(cr, x, y, entries[i].first.c_str(), entries[i].second);
        x += widths[i];
    }
}

}  // namespace

bool WritePlot(const Report& report, const std::string& path, std::string& problem) {
    // The series point into `report`, which outlives the call. Intervals come last so that they
    // are drawn over the latencies.
    const std::vector<PlotSeries> series = {
        {&report.latencies, "present-to-latch latency", kLatencyColour.r, kLatencyColour.g, kLatencyColour.b},
        {&report.intervals, "frame interval", kIntervalColour.r, kIntervalColour.g, kIntervalColour.b}};
    return WriteSeriesPlot(series, report.vblankPeriodMs, path, problem);
}

bool WriteSeriesPlot(const std::vector<PlotSeries>& series, std::optional<double> vblankPeriodMs,
                     const std::string& path, std::string& problem) {
    // Starting at 1 keeps the ranges usable when the series are empty or very short.
    double seconds = 1, ms = 1;
    for (const PlotSeries& one : series) {
        for (const Sample& sample : *one.samples) {
            seconds = std::max(seconds, sample.atSeconds);
            ms = std::max(ms, sample.ms);
        }
    }
    // Outliers above four periods are drawn at the top edge, so the usual frames stay readable.
    if (vblankPeriodMs)
        ms = std::min(ms, 4 * *vblankPeriodMs);
    // A tenth of headroom: with a 10 ms period and a 90 ms outlier, ms is 40 and the axis ends at
    // 44.
    Axes axes{seconds, ms * 1.1};

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    DrawAxes(cr, axes);
    // Drawn in order, so the last series is on top; legends left to right in the opposite order.
    std::vector<std::pair<std::string, Colour>> legends;
    for (auto one = series.rbegin(); one != series.rend(); ++one)
        legends.push_back({one->legend, Colour{one->r, one->g, one->b}});
    for (const PlotSeries& one : series) DrawSeries(cr, axes, *one.samples, Colour{one.r, one.g, one.b});
    if (vblankPeriodMs) {
        const double dashes[] = {6, 4};
        cairo_set_dash(cr, dashes, 2, 0);
        SetColour(cr, kPeriodColour);
        const double y = std::round(axes.Y(*vblankPeriodMs)) + 0.5;  // one whole row of pixels
        cairo_move_to(cr, kLeft, y);
        cairo_line_to(cr, kWidth - kRight, y);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        char text[64];
        std::snprintf(text, sizeof text, "vblank period %.2f ms", *vblankPeriodMs);
        // The entry holds its own string, since `text` ends with this block.
        legends.push_back({text, kPeriodColour});
    }
    DrawLegends(cr, legends);
    cairo_destroy(cr);
    // Cairo keeps an earlier failure in the surface, so this one status also covers a surface that
    // could not be created.
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        problem = path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

}  // namespace zvsim
