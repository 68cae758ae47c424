#pragma once

#include <QString>

// The control window's colours, as six-digit names.
inline const QString ACCENT = QStringLiteral("#ef2b33");
inline const QString PANEL = QStringLiteral("#151b20");
inline const QString PANEL2 = QStringLiteral("#1d242a");
inline const QString TEXT = QStringLiteral("#f4f5f6");
