#pragma once
// The window's look at the sound of the file shown: the spectrum view filled in as the file is
// decoded, its progress, and the lossless check and loudness rows. The last few files are kept,
// so that going back to one shows it at once; a toggle, remembered, turns it all off.

#include "app/platform/fileAttributes.h"
#include "app/spectrumView.h"
#include "app/spectrumWork.h"

#include <QObject>
#include <QString>

#include <deque>
#include <memory>
#include <optional>

class ElidedLabel;
class QLabel;
class QProgressBar;
class QStatusBar;
class QWidget;

struct SpectrumControls {
    SpectrumView* view = nullptr;
    QProgressBar* progress = nullptr;
    ElidedLabel* losslessCheck = nullptr;
    QLabel* losslessCheckCaption = nullptr;
    ElidedLabel* loudness = nullptr;
    QLabel* loudnessCaption = nullptr;
    QStatusBar* statusBar = nullptr;  // where a saved picture is reported
};

class SpectrumPane : public QObject {
    Q_OBJECT

public:
    static constexpr size_t kRememberedFiles = 4;

    explicit SpectrumPane(const SpectrumControls& controls, QObject* parent = nullptr);
    ~SpectrumPane() override;

    // Whether the spectrum and its rows are shown and computed.
    void setOn(bool on);
    bool isOn() const { return on_; }
    // The file shown now; the same file with the same stamp again changes nothing.
    void showFile(const NMBStringRef& path, const FileStamp& stamp);
    // No file, or one that is not read: nothing to look at.
    void showNoFile();
    void setPlayheadMs(std::optional<int64_t> positionMs);
    bool isRunning() const { return job_ != 0; }

    void copyImage() const;
    void saveImage();
    // Writes the picture on a thread of its own; the status bar says how it went.
    void saveImageTo(const QString& fileName);

private:
    struct Remembered {
        NMBStringRef path;
        FileStamp stamp;
        SpectrumPicture picture;
        SpectrumOutcome outcome;
    };

    void start();
    void chunkArrived(uint64_t job, const SpectrumChunk& chunk);
    void done(uint64_t job, const SpectrumOutcome& outcome);
    void showOutcome(const SpectrumOutcome& outcome);
    void hideRows();
    QImage imageToKeep() const;

    SpectrumControls controls_;
    std::unique_ptr<SpectrumWork> work_;
    std::deque<Remembered> remembered_;
    NMBStringRef path_;
    FileStamp stamp_;
    bool hasFile_ = false;
    bool on_ = false;
    uint64_t job_ = 0;
};
