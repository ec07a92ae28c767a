#pragma once
// The bundled help page as the Help window shows it: what it lists of the types and tag kinds
// comes from the format table, so that it names every type the window reads today.

#include "foundation/stringEngine.h"

#include <QString>

// The page with its marks filled: "<!-- file-types -->" becomes the names the type test takes,
// "<!-- tag-kinds -->" the kinds of tag the Tag field names, and "<!-- online-help -->" a link
// to the online help when there is an address (else nothing).
QString filledHelpPage(QString html, const NMBStringRef& onlineHelp);
