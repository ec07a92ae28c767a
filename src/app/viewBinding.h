#pragma once
// The window's value fields, filled from one file's texts through one table of field -> widget,
// so that showing, copying and naming a value for a screen reader all walk the same rows.

#include "display/fileDisplay.h"

#include <QCoreApplication>
#include <QString>

#include <memory>
#include <vector>

class ElidedLabel;
class QLabel;

namespace Ui {
class MainWindow;
}

struct BoundField {
    DisplayFieldId id = DisplayFieldId::name;
    ElidedLabel* value = nullptr;
    QLabel* caption = nullptr;
};

class ViewBinding {
    Q_DECLARE_TR_FUNCTIONS(ViewBinding)

public:
    // Selecting in one field clears the selection of the others.
    explicit ViewBinding(std::vector<BoundField> fields);
    ViewBinding(const ViewBinding&) = delete;
    ViewBinding& operator=(const ViewBinding&) = delete;

    // Every bound field gets its text, "" for a missing one, and an accessible name that a
    // screen reader says after the caption that labels it: "Café Noir", or "none".
    void show(const FileDisplayTexts& texts) const;
    // "Label: value" lines, one per field, empty values included.
    QString allFieldsText() const;
    const std::vector<BoundField>& fields() const { return fields_; }

private:
    std::vector<BoundField> fields_;
};

// The caption's text without its mnemonic and colon: "Title".
QString captionName(const QLabel& caption);

// The main window's rows, top to bottom.
std::unique_ptr<ViewBinding> mainWindowBinding(const Ui::MainWindow& ui);
