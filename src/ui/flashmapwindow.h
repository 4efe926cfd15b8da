// SPDX-License-Identifier: MIT
#pragma once

#include "flash/buildreport.h"

#include <QSize>
#include <QWidget>

class QLabel;
class QSplitter;
class QTableView;

namespace tessarom {

class FlashMapView;
class IconSizeModel;

// "Flash map": the picture of the last build's image (the same as `build --map`) above a
// table of its icons by size. Double-clicking a row, or Enter on it, asks for that icon to be
// selected.
class FlashMapWindow : public QWidget
{
    Q_OBJECT
public:
    // Its size where the screen has room; it opens within 90 % of the available area.
    static constexpr QSize kPreferredSize{900, 1000};
    static constexpr int kMinTableRows = 6;

    explicit FlashMapWindow(QWidget* parent = nullptr);

    void setReport(const BuildReport& report);

    FlashMapView* mapView() const { return m_view; }
    QTableView* table() const { return m_table; }
    QSplitter* splitter() const { return m_splitter; }
    IconSizeModel* model() const { return m_model; }

signals:
    void iconActivated(int number);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void activateRow(int row);
    void fitToScreen();
    void shareHeight();

    FlashMapView* m_view = nullptr;
    QTableView* m_table = nullptr;
    IconSizeModel* m_model = nullptr;
    QLabel* m_summary = nullptr;
    QSplitter* m_splitter = nullptr;
};

} // namespace tessarom
