#pragma once
#include <QString>

// Puts a text on the system clipboard as Unicode text; an empty text leaves it untouched.
void CopyTextToClipboard(const QString& text);
