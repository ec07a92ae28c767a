#pragma once
// The window's value fields, filled from one file's texts through one table of field -> widget,
// so that showing, copying and naming a value for a screen reader all walk the same rows.

#include "display/fileDisplay.h"

#include <vector>

class ElidedLabel;
class QLabel;

namespace Ui {
class MainWindow;
}

struct BoundField {
    NMBStringRef FileDisplayTexts::*text = nullptr;
    ElidedLabel* value = nullptr;
    QLabel* caption = nullptr;
};

class ViewBinding {
public:
    explicit ViewBinding(std::vector<BoundField> fields) : fields_(std::move(fields)) { }

    // Every bound field gets its text; a missing one shows as "".
    void show(const FileDisplayTexts& texts) const;
    const std::vector<BoundField>& fields() const { return fields_; }

private:
    std::vector<BoundField> fields_;
};

// The main window's rows, top to bottom.
ViewBinding mainWindowBinding(const Ui::MainWindow& ui);
