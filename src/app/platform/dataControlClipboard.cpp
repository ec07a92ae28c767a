#include "app/platform/dataControlClipboard.h"

#include "app/platform/dataControlDevice.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>

DataControlClipboard::DataControlClipboard(std::function<bool()> heldByWindow, QObject* parent)
    : QObject(parent), heldByWindow_(std::move(heldByWindow))
{
    // The device's thread speaks to this object only through queued calls on the main thread.
    device_ = std::make_unique<DataControlDevice>([this](const DataControlEvent& event) {
        QMetaObject::invokeMethod(
            this, [this, event] { take(event); }, Qt::QueuedConnection);
    });
}

DataControlClipboard::~DataControlClipboard() = default;

void DataControlClipboard::windowClipboardChanged() { readUnlessHeldByWindow(); }

void DataControlClipboard::take(const DataControlEvent& event)
{
    using Kind = DataControlEvent::Kind;
    switch (event.kind) {
    case Kind::available:
    case Kind::unavailable:
    case Kind::lost:
        state_ = event.kind == Kind::available ? State::following : State::unavailable;
        if (event.kind == Kind::lost)
            qWarning("tunewell: the data-control clipboard stopped: %s", event.detail.c_str());
        emit stateChanged();
        return;
    case Kind::selection:
        latest_ = event.selection;
        undecided_ = true;
        readUnlessHeldByWindow();
        return;
    case Kind::cleared: {
        latest_ = event.selection;
        undecided_ = false;
        const QMimeData nothing;
        emit copied(nothing);
        return;
    }
    case Kind::read: {
        if (event.selection != latest_) return;
        QMimeData data;
        if (event.form)
            data.setData(QString::fromStdString(event.form->mimeType), QByteArray::fromStdString(event.form->bytes));
        emit copied(data);
        return;
    }
    }
}

// Qt learns that another program took the clipboard on its own connection, which may lag behind
// this one: until it has, a new copy may be the window's or another's, and waits.
void DataControlClipboard::readUnlessHeldByWindow()
{
    if (!undecided_ || heldByWindow_()) return;
    undecided_ = false;
    device_->read(latest_);
}
