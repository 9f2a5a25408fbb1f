#pragma once
// The living parts of the main window: the side menu, the ticker and the feedback to pointer
// moves. connectPresentation builds what the window design leaves to them and wires it all.

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace lrv {

class FrmMain;

// Called once from the main window's wiring.
void connectPresentation(FrmMain& window);

namespace presentation {

// Underlines a label or removes its underline; a label already so is left alone.
void setUnderline(QLabel* label, bool on);
bool isUnderlined(const QLabel* label);
void setTextColor(QWidget* widget, const QColor& color);
QColor textColor(const QWidget* widget);
// The click sound of the links and buttons.
void playClick();
// The column of the template's menu and message tables that enables rows for this level.
QString levelColumn();

}  // namespace presentation
}  // namespace lrv
