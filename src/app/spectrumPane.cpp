#include "app/spectrumPane.h"

#include "app/elidedLabel.h"
#include "app/qtStrings.h"
#include "app/soundTexts.h"
#include "app/viewBinding.h"

#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

namespace {

// What Copy and Save give: at least the size a spectrum is read at, with its axes.
QSize imageSize(const SpectrumPicture& picture) { return {std::max(1200, picture.columns + 60), 600}; }

}  // namespace

SpectrumPane::SpectrumPane(const SpectrumControls& controls, QObject* parent)
    : QObject(parent),
      controls_(controls),
      work_(
          std::make_unique<SpectrumWork>([this](uint64_t job, const SpectrumChunk& chunk) { chunkArrived(job, chunk); },
              [this](uint64_t job, const SpectrumOutcome& outcome) { done(job, outcome); }, this))
{
    connect(controls_.view, &SpectrumView::copyImageAsked, this, &SpectrumPane::copyImage);
    connect(controls_.view, &SpectrumView::saveImageAsked, this, &SpectrumPane::saveImage);
    controls_.progress->setRange(0, 1000);
    setOn(false);
}

SpectrumPane::~SpectrumPane() = default;

void SpectrumPane::setOn(bool on)
{
    on_ = on;
    controls_.view->setVisible(on);
    if (!on) {
        work_->cancel();
        job_ = 0;
        controls_.progress->setVisible(false);
        controls_.view->clear();
        hideRows();
        return;
    }
    start();
}

void SpectrumPane::showFile(const NMBStringRef& path, const FileStamp& stamp)
{
    if (hasFile_ && path == path_ && stamp == stamp_) return;
    hasFile_ = true;
    path_ = path;
    stamp_ = stamp;
    if (on_) start();
}

void SpectrumPane::showNoFile()
{
    hasFile_ = false;
    path_ = NMBStringRef();
    if (on_) start();
}

void SpectrumPane::start()
{
    // The file before is given up the moment another is shown.
    work_->cancel();
    job_ = 0;
    controls_.view->clear();
    controls_.progress->setVisible(false);
    hideRows();
    if (!hasFile_) return;
    const auto known = std::find_if(remembered_.begin(), remembered_.end(),
        [this](const Remembered& entry) { return entry.path == path_ && entry.stamp == stamp_; });
    if (known != remembered_.end()) {
        // The latest first, so that the oldest is the one forgotten.
        const Remembered entry = *known;
        remembered_.erase(known);
        remembered_.push_front(entry);
        controls_.view->setPicture(entry.picture);
        showOutcome(entry.outcome);
        return;
    }
    controls_.progress->setValue(0);
    controls_.progress->setVisible(true);
    job_ = work_->analyse(path_);
}

void SpectrumPane::chunkArrived(uint64_t job, const SpectrumChunk& chunk)
{
    if (job != job_ || chunk.rows <= 0) return;
    SpectrumView* view = controls_.view;
    if (chunk.restart || view->picture().image.isNull()) {
        // Room for the whole file, as far as the part done tells it.
        const double done = std::clamp(chunk.fractionDone, 1e-3, 1.0);
        const int expected = std::max(chunk.columns, int(std::lround(chunk.columns / done)));
        view->start(chunk.rows, chunk.topHz, chunk.columnSeconds, std::min(expected, 1 << 16));
    }
    view->addColumns(chunk.levels.data(), chunk.columns, chunk.rows);
    controls_.progress->setValue(int(std::lround(std::clamp(chunk.fractionDone, 0.0, 1.0) * 1000)));
}

void SpectrumPane::done(uint64_t job, const SpectrumOutcome& outcome)
{
    if (job != job_) return;
    job_ = 0;
    controls_.progress->setVisible(false);
    controls_.view->finish();
    showOutcome(outcome);
    remembered_.push_front({path_, stamp_, controls_.view->picture(), outcome});
    while (remembered_.size() > kRememberedFiles) remembered_.pop_back();
}

void SpectrumPane::showOutcome(const SpectrumOutcome& outcome)
{
    if (outcome.code == SoundAnalysisCode::ok) {
        showValueRow(
            controls_.losslessCheck, controls_.losslessCheckCaption, SoundTexts::losslessCheck(outcome.analysis));
        showValueRow(controls_.loudness, controls_.loudnessCaption, SoundTexts::loudness(outcome.analysis));
        return;
    }
    showValueRow(
        controls_.losslessCheck, controls_.losslessCheckCaption, SoundTexts::failure(outcome.code, outcome.error));
    showValueRow(controls_.loudness, controls_.loudnessCaption, QString());
}

void SpectrumPane::hideRows()
{
    showValueRow(controls_.losslessCheck, controls_.losslessCheckCaption, QString());
    showValueRow(controls_.loudness, controls_.loudnessCaption, QString());
}

void SpectrumPane::setPlayheadMs(std::optional<int64_t> positionMs) { controls_.view->setPlayheadMs(positionMs); }

QImage SpectrumPane::imageToKeep() const { return controls_.view->renderedImage(imageSize(controls_.view->picture())); }

void SpectrumPane::copyImage() const { QGuiApplication::clipboard()->setImage(imageToKeep(), QClipboard::Clipboard); }

void SpectrumPane::saveImage()
{
    auto* dialog = new QFileDialog(controls_.view->window(), tr("Save the Spectrum"));
    dialog->setObjectName(QStringLiteral("saveSpectrumDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilters({tr("PNG pictures (*.png)")});
    dialog->setDefaultSuffix(QStringLiteral("png"));
    if (hasFile_) {
        const QFileInfo shown(toQString(path_));
        dialog->setDirectory(shown.absolutePath());
        dialog->selectFile(shown.completeBaseName() + QStringLiteral(".png"));
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Not exec(): the ticks go on while the dialog is open.
    connect(dialog, &QFileDialog::fileSelected, this, &SpectrumPane::saveImageTo);
    dialog->open();
}

void SpectrumPane::saveImageTo(const QString& fileName)
{
    const QImage image = imageToKeep();
    QPointer<QStatusBar> status = controls_.statusBar;
    const QString name = QFileInfo(fileName).fileName();
    const auto report = [status](const QString& text) {
        if (status) status->showMessage(text, 8000);
    };
    try {
        // A slow or full disk holds up this thread, never the window.
        std::thread([image, fileName, name, status] {
            QImageWriter writer(fileName, "png");
            const bool written = writer.write(image);
            const QString text =
                written ? tr("Saved %1").arg(name) : tr("Cannot save %1: %2").arg(name, writer.errorString());
            QMetaObject::invokeMethod(
                qApp,
                [status, text] {
                    if (status) status->showMessage(text, 8000);
                },
                Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error&) {
        report(tr("Cannot save %1: no thread to write it on").arg(name));
    }
}
