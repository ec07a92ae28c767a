#pragma once
// The interface in the user's language: our own texts and Qt's, for the locale of the
// environment (LC_ALL, LC_MESSAGES, LANG), English where no translation exists.

class QCoreApplication;

// Installs the translators on the application; they live as long as it does.
void installTranslations(QCoreApplication& application);
