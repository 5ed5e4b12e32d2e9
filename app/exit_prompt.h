#pragma once

#include <QString>
#include <QWidget>

namespace tonvale {

// The small prompt after a packing run: "yes" opens the patch with the program the desktop associates with
// it and closes the main window; "no" hides the prompt. It never blocks the main window. It is placed inside
// the screen's available area.
class ExitPrompt final : public QWidget {
    Q_OBJECT
public:
    explicit ExitPrompt(QWidget& mainWindow);

    // Shows the prompt for the patch at patchPath with its outer top-left corner at `at` (screen coordinates).
    void Offer(const QString& patchPath, QPoint at);
    [[nodiscard]] const QString& PatchPath() const { return patchPath_; }

protected:
    // Escape answers "no"; Enter and Return press the button that has the focus.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Yes();

    QWidget& mainWindow_;
    QString patchPath_;
};

}  // namespace tonvale
