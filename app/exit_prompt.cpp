#include "app/exit_prompt.h"

#include <algorithm>

#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "app/application.h"
#include "app/frame_place.h"

namespace tonvale {
namespace {

constexpr QSize kOuterSize(162, 120);
constexpr int kMargin = 8;

QLabel* AddLabel(QWidget* parent, const QString& text, QPoint at) {
    auto* label = new QLabel(text, parent);
    label->move(at);
    label->adjustSize();
    return label;
}

QPushButton* AddButton(QWidget* parent, const QString& name, const QString& caption, QPoint at) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(QRect(at, QSize(57, 20)));
    return button;
}

}  // namespace

ExitPrompt::ExitPrompt(QWidget& mainWindow)
    : QWidget(&mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("vkpExit"));
    // No caption text. An empty title will not do: the desktop then shows the application's name instead.
    setWindowTitle(QStringLiteral(" "));
    setFont(PixelFont(QStringLiteral("Tahoma"), 11));

    auto* sign = new QLabel(QStringLiteral("?"), this);
    sign->setFont(PixelFont(QStringLiteral("Arial"), 37, true));
    sign->setGeometry(8, 8, 23, 44);
    AddLabel(this, QStringLiteral("Do you want to"), QPoint(48, 8));
    AddLabel(this, QStringLiteral("open patch in V-Klay"), QPoint(48, 24));
    AddLabel(this, QStringLiteral("and close Tonvale?"), QPoint(48, 40));

    connect(AddButton(this, QStringLiteral("Button1"), QStringLiteral("yes"), QPoint(8, 64)), &QPushButton::clicked,
            this, &ExitPrompt::Yes);
    connect(AddButton(this, QStringLiteral("Button2"), QStringLiteral("no"), QPoint(88, 64)), &QPushButton::clicked,
            this, &QWidget::hide);

    // The lines keep their places. Where the font in use sets one wider than the design font did, the prompt
    // grows to the right beyond its design size, to keep the margin the "?" keeps on the left.
    int right = 0;
    for (const QLabel* label : findChildren<QLabel*>()) right = std::max(right, label->geometry().right() + 1);
    setMinimumWidth(right + kMargin);
}

void ExitPrompt::Offer(const QString& patchPath, QPoint at) {
    patchPath_ = patchPath;
    PlaceByFrame(*this, at, kOuterSize);
    show();
    raise();
    activateWindow();  // so that its keys reach it: Escape for "no", Enter for the focused button
}

void ExitPrompt::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void ExitPrompt::Yes() {
    // Whether a program is associated with the patch is the desktop's business: the window closes either way.
    QDesktopServices::openUrl(QUrl::fromLocalFile(patchPath_));
    hide();
    mainWindow_.close();
}

}  // namespace tonvale
