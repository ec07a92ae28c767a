#pragma once
// The spectrum of the file shown, time across and frequency up, drawn as its columns come in; a
// line where the followed player is; a menu to copy or save it as a picture.

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <optional>

// A drawn spectrum: one pixel column a column of the analysis, row 0 the highest frequency.
struct SpectrumPicture {
    QImage image;  // RGB32; as wide as the columns expected, of which `columns` are drawn
    int columns = 0;
    double columnSeconds = 0;
    double topHz = 0;  // the frequency of row 0's top: the Nyquist frequency
    bool complete = false;
};

// The picture's colour of a level from 0 (quiet) to 255 (full scale).
QRgb spectrumColour(uint8_t level);

class SpectrumView : public QWidget {
    Q_OBJECT

public:
    explicit SpectrumView(QWidget* parent = nullptr);

    // A new picture of rows levels a column, with room for the columns expected.
    void start(int rows, double topHz, double columnSeconds, int expectedColumns);
    // Columns of levels, rows of them a column from the highest frequency down, at the right of
    // those drawn; a picture that runs out of room grows.
    void addColumns(const uint8_t* levels, int columns, int rows);
    void finish();
    void setPicture(const SpectrumPicture& picture);
    void clear();
    const SpectrumPicture& picture() const { return picture_; }

    // The play position, or none for no line.
    void setPlayheadMs(std::optional<int64_t> positionMs);
    std::optional<int64_t> playheadMs() const { return playheadMs_; }
    // The picture with its axes at that size, for copying and saving.
    QImage renderedImage(const QSize& size) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void copyImageAsked();
    void saveImageAsked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintSpectrum(QPainter& painter, const QRect& area) const;
    QRect plotArea(const QRect& area) const;

    SpectrumPicture picture_;
    std::optional<int64_t> playheadMs_;
};
