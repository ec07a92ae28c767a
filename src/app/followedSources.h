#pragma once
// The sources the window can follow, as one list: each kind with its number, its place in the
// sync menu and its source, and what each source answered last, so that a source replaces the
// file shown only when its own answer changed.

#include "app/platform/followedSource.h"

#include <QCoreApplication>
#include <QString>

#include <optional>
#include <vector>

class QComboBox;

struct SyncKind {
    int kind;
    int menuIndex;
    const char* title;    // untranslated; the menu shows the translation
    const char* toolTip;  // untranslated
    FollowedSource* source;
};

class FollowedSources {
    Q_DECLARE_TR_FUNCTIONS(FollowedSources)

public:
    static constexpr int kSeparatorIndex = 1;

    FollowedSources(FollowedSource* copiedFiles, FollowedSource* player);

    // The kind stored under that number; the copied files for a number that names none.
    const SyncKind& kindOrDefault(int kind) const;
    // The kind of a menu item; none for the separator.
    const SyncKind* kindAtMenuIndex(int index) const;
    void fillMenu(QComboBox* menu) const;

    // The source's answer when it changed since it last answered, or since it was forgotten.
    std::optional<SourceAnswer> changedAnswer(int kind);
    // The source's next answer counts as new: it was just chosen, or following was switched on.
    void forget(int kind);
    // A file was opened by hand: what the sources name now does not replace it.
    void noteExplicitOpen();

private:
    struct Heard {
        FollowedSource* source;
        bool known = false;
        uint64_t revision = 0;
        // Opened by hand before the source had looked: its first answer is taken as heard.
        bool adoptWhenSettled = false;
    };
    Heard& heardOf(const FollowedSource* source);

    std::vector<SyncKind> kinds_;
    std::vector<Heard> heard_;
};
