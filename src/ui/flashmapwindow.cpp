// SPDX-License-Identifier: MIT
#include "ui/flashmapwindow.h"

#include "flash/flashmap.h"
#include "ui/flashmapview.h"
#include "ui/iconsizemodel.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace tessarom {

// Puts a one-line summary, the painted flash map and a table of icons in one window, all filled
// from a build report by setReport. The table drives the map: moving to a row outlines that icon's
// block, and double-clicking a row emits iconActivated for other code to act on.
FlashMapWindow::FlashMapWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("flashMapWindow"));
    setWindowTitle(QStringLiteral("Flash map"));
    m_view = new FlashMapView;
    m_model = new IconSizeModel(this);
    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("flashMapTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setSectionResizeMode(IconSizeModel::kDescription,
                                                      QHeaderView::Stretch);
    m_summary = new QLabel;
    m_summary->setObjectName(QStringLiteral("flashMapSummary"));

    // The map keeps its proportions; the table takes the rest of the height.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_view, 0);
    layout->addWidget(m_table, 1);

    // iconAt gives 0 for a row it does not hold, and 0 is not passed on.
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (const int icon = m_model->iconAt(index.row()))
            emit iconActivated(icon);
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // With no current row the index is invalid and its row is -1, so iconAt gives 0
                // and the outline goes.
                m_view->setHighlight(m_model->iconAt(current.row()));
            });
    resize(900, 1000);
}

void FlashMapWindow::setReport(const BuildReport& report)
{
    m_view->setLayout(LayOutFlashMap(report));
    // The outline is cleared by hand because a model reset drops the table's current row without
    // emitting currentRowChanged.
    m_view->setHighlight(0);
    m_model->setReport(report);
    m_table->resizeColumnsToContents();
    // Both texts go into one arg call, so a % sequence in the output path is not taken for a
    // placeholder.
    m_summary->setText(QStringLiteral("%1: %2").arg(report.output, report.reportLine));
}

} // namespace tessarom
