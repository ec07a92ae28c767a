#include "app/spectrumView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kLeftMargin = 46;
constexpr int kBottomMargin = 18;
constexpr int kTopMargin = 4;
constexpr int kRightMargin = 6;

// Dark for quiet, through purple and red to pale yellow for loud: readable on a dark ground and
// in grey.
std::array<QRgb, 256> makeColours()
{
    struct Stop {
        double at;
        int red, green, blue;
    };
    static constexpr Stop stops[] = {
        {0.0, 0, 0, 4}, {0.25, 50, 10, 94}, {0.5, 170, 45, 90}, {0.75, 245, 125, 20}, {1.0, 252, 252, 170}};
    std::array<QRgb, 256> colours{};
    for (int level = 0; level < 256; ++level) {
        const double at = level / 255.0;
        size_t upper = 1;
        while (upper + 1 < std::size(stops) && stops[upper].at < at) ++upper;
        const Stop& a = stops[upper - 1];
        const Stop& b = stops[upper];
        const double t = std::clamp((at - a.at) / (b.at - a.at), 0.0, 1.0);
        const auto mix = [t](int from, int to) { return int(std::lround(from + (to - from) * t)); };
        colours[size_t(level)] = qRgb(mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue));
    }
    return colours;
}

// Steps between axis labels that leave room for the labels.
double frequencyStepHz(double topHz)
{
    for (const double step : {1000.0, 2000.0, 5000.0, 10000.0, 20000.0, 50000.0})
        if (topHz / step <= 6) return step;
    return 100000.0;
}

double timeStepSeconds(double seconds, int width)
{
    const double labels = std::max(2, width / 70);
    for (const double step : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 1200.0, 1800.0, 3600.0})
        if (seconds / step <= labels) return step;
    return 7200.0;
}

QString minutesSeconds(double seconds)
{
    const auto whole = int64_t(seconds);
    if (whole >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(whole / 3600)
            .arg((whole / 60) % 60, 2, 10, QLatin1Char('0'))
            .arg(whole % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

QRgb spectrumColour(uint8_t level)
{
    static const std::array<QRgb, 256> colours = makeColours();
    return colours[level];
}

SpectrumView::SpectrumView(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize SpectrumView::sizeHint() const { return {560, 180}; }
QSize SpectrumView::minimumSizeHint() const { return {200, 140}; }

void SpectrumView::start(int rows, double topHz, double columnSeconds, int expectedColumns)
{
    picture_ = SpectrumPicture();
    picture_.image = QImage(std::max(1, expectedColumns), std::max(1, rows), QImage::Format_RGB32);
    picture_.image.fill(spectrumColour(0));
    picture_.topHz = topHz;
    picture_.columnSeconds = columnSeconds;
    update();
}

void SpectrumView::addColumns(const uint8_t* levels, int columns, int rows)
{
    if (picture_.image.isNull() || rows != picture_.image.height() || columns <= 0) return;
    if (picture_.columns + columns > picture_.image.width()) {
        // More than the length promised: room for half as much again.
        QImage wider(std::max(picture_.columns + columns, picture_.image.width() * 3 / 2), rows, QImage::Format_RGB32);
        wider.fill(spectrumColour(0));
        for (int row = 0; row < rows; ++row)
            std::copy_n(reinterpret_cast<const QRgb*>(picture_.image.constScanLine(row)), picture_.columns,
                reinterpret_cast<QRgb*>(wider.scanLine(row)));
        picture_.image = wider;
    }
    for (int row = 0; row < rows; ++row) {
        auto* line = reinterpret_cast<QRgb*>(picture_.image.scanLine(row)) + picture_.columns;
        for (int column = 0; column < columns; ++column)
            line[column] = spectrumColour(levels[size_t(column) * size_t(rows) + size_t(row)]);
    }
    picture_.columns += columns;
    update();
}

void SpectrumView::finish()
{
    if (picture_.columns > 0 && picture_.columns < picture_.image.width())
        picture_.image = picture_.image.copy(0, 0, picture_.columns, picture_.image.height());
    picture_.complete = true;
    update();
}

void SpectrumView::setPicture(const SpectrumPicture& picture)
{
    picture_ = picture;
    update();
}

void SpectrumView::clear()
{
    picture_ = SpectrumPicture();
    playheadMs_.reset();
    update();
}

void SpectrumView::setPlayheadMs(std::optional<int64_t> positionMs)
{
    if (positionMs == playheadMs_) return;
    playheadMs_ = positionMs;
    update();
}

QRect SpectrumView::plotArea(const QRect& area) const
{
    return area.adjusted(kLeftMargin, kTopMargin, -kRightMargin, -kBottomMargin);
}

void SpectrumView::paintSpectrum(QPainter& painter, const QRect& area) const
{
    painter.fillRect(area, QColor(16, 16, 20));
    const QRect plot = plotArea(area);
    if (plot.width() <= 0 || plot.height() <= 0) return;
    painter.fillRect(plot, spectrumColour(0));
    const SpectrumPicture& picture = picture_;
    if (picture.image.isNull()) return;
    // The width stands for the room of the whole file, so the picture fills in from the left.
    const double wholeColumns = picture.image.width();
    const double drawnWidth = plot.width() * picture.columns / wholeColumns;
    painter.drawImage(QRectF(plot.left(), plot.top(), drawnWidth, plot.height()), picture.image,
        QRectF(0, 0, picture.columns, picture.image.height()));

    painter.setPen(QColor(200, 200, 205));
    QFont font = painter.font();
    font.setPointSizeF(std::max(6.0, font.pointSizeF() * 0.8));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    if (picture.topHz > 0) {
        const double step = frequencyStepHz(picture.topHz);
        for (double hz = step; hz < picture.topHz; hz += step) {
            const int y = plot.bottom() - int(std::lround(plot.height() * hz / picture.topHz));
            painter.drawLine(plot.left() - 3, y, plot.left(), y);
            const QString label = QStringLiteral("%1 kHz").arg(hz / 1000.0, 0, 'g', 3);
            painter.drawText(QRect(area.left(), y - metrics.height() / 2, kLeftMargin - 5, metrics.height()),
                Qt::AlignRight | Qt::AlignVCenter, label);
        }
    }
    const double seconds = wholeColumns * picture.columnSeconds;
    if (seconds > 0) {
        const double step = timeStepSeconds(seconds, plot.width());
        for (double at = 0; at <= seconds; at += step) {
            const int x = plot.left() + int(std::lround(plot.width() * at / seconds));
            painter.drawLine(x, plot.bottom(), x, plot.bottom() + 3);
            const QString label = minutesSeconds(at);
            const int width = metrics.horizontalAdvance(label);
            painter.drawText(
                QRect(std::min(x - width / 2, area.right() - width), plot.bottom() + 4, width + 2, metrics.height()),
                Qt::AlignLeft | Qt::AlignTop, label);
        }
        if (playheadMs_) {
            const double at = std::clamp(double(*playheadMs_) / 1000.0 / seconds, 0.0, 1.0);
            const int x = plot.left() + int(std::lround(plot.width() * at));
            painter.setPen(QPen(QColor(120, 230, 255), 2));
            painter.drawLine(x, plot.top(), x, plot.bottom());
        }
    }
}

void SpectrumView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintSpectrum(painter, rect());
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

QImage SpectrumView::renderedImage(const QSize& size) const
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    paintSpectrum(painter, QRect(QPoint(0, 0), size));
    return image;
}

void SpectrumView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("spectrumMenu"));
    QAction* copy = menu.addAction(tr("&Copy Image"), this, &SpectrumView::copyImageAsked);
    copy->setObjectName(QStringLiteral("copySpectrumAction"));
    QAction* save = menu.addAction(tr("&Save Image…"), this, &SpectrumView::saveImageAsked);
    save->setObjectName(QStringLiteral("saveSpectrumAction"));
    const bool drawn = picture_.columns > 0;
    copy->setEnabled(drawn);
    save->setEnabled(drawn);
    menu.exec(event->globalPos());
}

void SpectrumView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy) && picture_.columns > 0) {
        emit copyImageAsked();
        return;
    }
    QWidget::keyPressEvent(event);
}
