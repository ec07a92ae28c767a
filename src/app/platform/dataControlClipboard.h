#pragma once
// The clipboard as the compositor's data-control protocol shows it: what another program copied,
// seen also while no window of ours has focus (KDE Plasma and wlroots compositors offer it; GNOME
// does not, and there the state says so).

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

class DataControlDevice;
struct DataControlEvent;
class QMimeData;

class DataControlClipboard : public QObject {
    Q_OBJECT

public:
    enum class State { starting, following, unavailable };

    // heldByWindow answers whether the clipboard holds what the window copied itself: that copy
    // is never read.
    explicit DataControlClipboard(std::function<bool()> heldByWindow, QObject* parent = nullptr);
    ~DataControlClipboard() override;

    State state() const { return state_; }
    // To be called when the window's own clipboard changes hands: a copy held back while the
    // window still seemed to hold the clipboard is looked at again.
    void windowClipboardChanged();

signals:
    void stateChanged();
    // Another program's copy, in the one form the copied-files source reads first; empty when it
    // holds none of those forms, could not be read, or the clipboard was emptied.
    void copied(const QMimeData& data);

private:
    void take(const DataControlEvent& event);
    void readUnlessHeldByWindow();

    std::function<bool()> heldByWindow_;
    State state_ = State::starting;
    uint64_t latest_ = 0;                        // the newest selection heard
    bool undecided_ = false;                     // the newest selection is neither read nor known to be the window's
    std::unique_ptr<DataControlDevice> device_;  // last: its thread stops before the rest goes
};
