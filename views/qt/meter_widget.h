#pragma once

#include <QWidget>

#include "core/session.h"

namespace tonvale {

// The memory meter: shows the Session's meter picture and feeds pointer moves and presses to the meter's
// read-out and press.
class MeterWidget final : public QWidget {
    Q_OBJECT
public:
    MeterWidget(Session& session, QWidget* parent);

signals:
    // The read-out labels changed.
    void readOutChanged();
    // A press selected a table row and brought the "RIT" page to the front.
    void rowSelected();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Session& session_;
};

}  // namespace tonvale
