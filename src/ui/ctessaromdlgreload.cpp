// SPDX-License-Identifier: MIT
#include "session/editorsession.h"
#include "ui/ctessaromdlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tessarom {

QWidget* CTESSAROMDlg::buildChangedElsewhereBar()
{
    m_changedBar = new QFrame(this);
    m_changedBar->setObjectName(QStringLiteral("changedElsewhereBar"));
    auto* frame = static_cast<QFrame*>(m_changedBar);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, QColor(255, 243, 205));
    palette.setColor(QPalette::WindowText, QColor(60, 45, 0));
    frame->setPalette(palette);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(8, 4, 8, 4);
    auto* text =
        new QLabel(QStringLiteral("The project file was changed by another program."), frame);
    auto* reload = new QPushButton(QStringLiteral("Reload"), frame);
    reload->setObjectName(QStringLiteral("changedElsewhereReload"));
    reload->setAutoDefault(false);
    auto* keep = new QPushButton(QStringLiteral("Keep Mine"), frame);
    keep->setObjectName(QStringLiteral("changedElsewhereKeep"));
    keep->setAutoDefault(false);
    keep->setToolTip(QStringLiteral("Go on editing; the next save asks before it overwrites the "
                                    "other program's file"));
    layout->addWidget(text, 1);
    layout->addWidget(reload);
    layout->addWidget(keep);
    connect(reload, &QPushButton::clicked, this, &CTESSAROMDlg::onReload);
    connect(keep, &QPushButton::clicked, this, [this] { showChangedElsewhere(false); });
    frame->hide();
    return frame;
}

void CTESSAROMDlg::showChangedElsewhere(bool shown)
{
    if (m_changedBar)
        m_changedBar->setVisible(shown);
}

void CTESSAROMDlg::onReload()
{
    endCellEditors(); // what is typed into an open cell counts as an unsaved edit
    if (m_session->document().reload())
        showChangedElsewhere(false);
}

} // namespace tessarom
