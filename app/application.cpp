#include "app/application.h"

#include <QApplication>
#include <QFontDatabase>

#include "app/art.h"

namespace tonvale {
namespace {

// The window is laid out for these faces; where they are missing, faces of about the same width stand in.
void UseFontFallbacks() {
    const struct {
        QString family;
        QStringList fallbacks;
    } fallbacks[] = {
        {QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("Verdana"), {QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}},
    };
    for (const auto& [family, substitutes] : fallbacks) {
        if (!QFontDatabase::hasFamily(family)) QFont::insertSubstitutions(family, substitutes);
    }
}

}  // namespace

void ConfigureApplication() {
    // The application's own title. Not the display name: Qt would append that to every window caption.
    QApplication::setApplicationName(QStringLiteral("Tonvale by Orm."));
    QApplication::setWindowIcon(AppIcon());
    // Lets a desktop match the window to its installed entry (tonvale.desktop) and that entry's icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("tonvale"));
    // The main window ends the program itself, also while the exit prompt is still open.
    QApplication::setQuitOnLastWindowClosed(false);
    UseFontFallbacks();
}

QFont PixelFont(const QString& family, int pixels, bool bold) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace tonvale
