// SPDX-License-Identifier: MIT
#include "ui/flashmapwindow.h"

#include "flash/flashmap.h"
#include "ui/flashmapview.h"
#include "ui/iconsizemodel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace tessarom {

// Shows one build report as a painted map above a table of its icons, with a summary line on top.
// setReport feeds the view and the model together. The table's current row decides which icon the
// map outlines, and a double-click or Enter on a row emits iconActivated. The window is sized and
// centred once, at construction, while the height is split anew for each report.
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

    // The map keeps its proportions within its part; the user moves the split between them.
    m_splitter = new QSplitter(Qt::Vertical);
    m_splitter->setObjectName(QStringLiteral("flashMapSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_view);
    m_splitter->addWidget(m_table);
    // The header row takes its share of this height too. As the parts cannot be collapsed, the
    // splitter keeps at least this much for the table.
    m_table->setMinimumHeight(kMinTableRows * m_table->verticalHeader()->defaultSectionSize());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_splitter, 1);

    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { activateRow(index.row()); });
    m_table->installEventFilter(this);
    // Must follow setModel, which gives the table a new selection model. With no current row the
    // index has row -1, iconAt returns 0 and the outline disappears.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                m_view->setHighlight(m_model->iconAt(current.row()));
            });
    fitToScreen();
}

void FlashMapWindow::activateRow(int row)
{
    // 0 means the row has no icon, and then nothing is emitted.
    if (const int icon = m_model->iconAt(row))
        emit iconActivated(icon);
}

bool FlashMapWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on a row does what a double-click does.
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad carries KeypadModifier, so that one is masked out; with Shift,
        // Ctrl or Alt the key goes on to the table.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            m_table->currentIndex().isValid()) {
            activateRow(m_table->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FlashMapWindow::fitToScreen()
{
    QSize wanted = kPreferredSize;
    QRect area;
    if (const QScreen* shown = screen()) {
        area = shown->availableGeometry();
        // An available area of 1920 x 1040 allows 1728 x 936, so the preferred 900 x 1000 becomes
        // 900 x 936.
        wanted = wanted.boundedTo(QSize(area.width() * 9 / 10, area.height() * 9 / 10));
    }
    resize(wanted);
    if (area.isValid())
        move(area.center() - QPoint(wanted.width() / 2, wanted.height() / 2));
    // The splitter and the summary must exist by now, as both are measured.
    shareHeight();
}

void FlashMapWindow::shareHeight()
{
    // The map takes what its proportions ask, but never more than half: the table keeps room.
    const int room = std::max(m_splitter->height(), height() - m_summary->sizeHint().height());
    // With 900 pixels of room a map asking for 600 gets 450. An empty map asks for 0 and is raised
    // to 1 below, because the splitter takes 0 as a request to hide the part.
    const int map = std::min(m_view->heightForWidth(m_splitter->width()), room / 2);
    m_splitter->setSizes({std::max(map, 1), std::max(room - map, 1)});
}

void FlashMapWindow::setReport(const BuildReport& report)
{
    m_view->setLayout(layOutFlashMap(report));
    // Cleared by hand: a model reset clears the table's current row without emitting
    // currentRowChanged, so the old icon would stay outlined.
    m_view->setHighlight(0);
    m_model->setReport(report);
    m_table->resizeColumnsToContents();
    m_summary->setText(QStringLiteral("%1: %2").arg(report.output, report.reportLine));
    // The new map may have other proportions; this replaces a split the user has moved.
    shareHeight();
}

} // namespace tessarom
