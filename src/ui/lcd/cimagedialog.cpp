// SPDX-License-Identifier: MIT
#include "ui/lcd/cimagedialog.h"

#include "app/postedmessage.h"
#include "lcd/lcdsurface.h"
#include "lcd/screentable.h"
#include "pictures/picturebuffers.h"
#include "ui/controlids.h"
#include "ui/lcd/cimageviewr.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QStatusBar>
#include <algorithm>

namespace tessarom {

namespace {

QString Hex(unsigned value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

} // namespace

CIMageDialog::CIMageDialog(int lcdType, PictureBuffers& buffers, LcdViewState& view,
                           QObject* mainWindow, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_lcdType(static_cast<std::uint8_t>(lcdType)), m_mainWindow(mainWindow)
{
    setObjectName(ControlName(ids::kDialogLcd));
    setModal(false);
    setWindowTitle(QStringLiteral("VirtualLCD_") + ScreenLabel(lcdType));
    m_viewer = new CImageViewr(buffers, view, this);
    OnInitDialog();
}

QLabel* CIMageDialog::pane(int index) const
{
    return index >= 0 && index < static_cast<int>(m_panes.size())
               ? m_panes[static_cast<std::size_t>(index)]
               : nullptr;
}

void CIMageDialog::OnInitDialog()
{
    m_viewer->SetNotifyWindow(this);
    const QSize surface = SurfaceSize();

    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setStyleSheet(
        QStringLiteral("QStatusBar { background: #%1; } QStatusBar::item { border: none; }")
            .arg(Hex(kStatusBackground, 6)));
    // Pane widths from the client width; a pane is widened where its longest text needs it.
    const int cw = surface.width();
    const std::array<int, 4> widths{cw / 10, cw / 10, cw / 5, cw / 5};
    const std::array<const char*, 4> longest{"X = 0000", "Y = 0000", "C24:FFFFFF", "C16:FFFF"};
    int statusWidth = 0;
    for (std::size_t i = 0; i < m_panes.size(); ++i) {
        auto* label = new QLabel(m_statusBar);
        label->setObjectName(QStringLiteral("pane%1").arg(i));
        const int needed =
            label->fontMetrics().horizontalAdvance(QString::fromLatin1(longest[i])) + 8;
        label->setFixedWidth(std::max(widths[i], needed));
        label->setContentsMargins(3, 0, 3, 0);
        m_statusBar->addWidget(label);
        statusWidth += label->width() + 6;
        m_panes[i] = label;
    }
    m_panes[0]->setText(QStringLiteral("X = %1").arg(35));
    m_panes[1]->setText(QStringLiteral("Y = %1").arg(66));

    const int statusHeight = m_statusBar->sizeHint().height();
    const QSize client(std::max(surface.width(), statusWidth), surface.height() + statusHeight);
    setFixedSize(client);
    m_statusBar->setGeometry(0, surface.height(), client.width(), statusHeight);
    m_clientRect = QRect(QPoint(0, 0), client);
    move(kPosition);
    OnSize(client);
}

QSize CIMageDialog::SurfaceSize() const
{
    const ScreenResolution* screen = ScreenForType(m_lcdType);
    return screen ? QSize(screen->width, screen->height) : QSize(100, 100);
}

void CIMageDialog::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // Hidden windows get their resize when first shown; only a real change of size counts.
    if (e->size() != m_laidOutSize)
        OnSize(e->size());
}

void CIMageDialog::OnSize(const QSize& size)
{
    m_laidOutSize = size;
    m_viewer->view().composite = 0;
    LayoutSurface();
    if (m_statusBar)
        m_statusBar->setGeometry(0, height() - m_statusBar->height(), width(),
                                 m_statusBar->height());
}

void CIMageDialog::LayoutSurface()
{
    LcdViewState& view = m_viewer->view();
    m_viewer->setGeometry(QRect(QPoint(0, 0), SurfaceSize()));
    m_viewer->update();
    // Any other type keeps the frame size it had.
    if (const ScreenResolution* screen = ScreenForType(m_lcdType))
        LayOutFrame(view, m_viewer->buffers(), screen->width, screen->height);
}

void CIMageDialog::OnLcdCursor(int x, int y)
{
    m_panes[0]->setText(QStringLiteral("X = %1").arg(x));
    m_panes[1]->setText(QStringLiteral("Y = %1").arg(y));
    // The colour painted under the cursor; outside the picture that is the white background.
    const std::uint32_t colour = SurfacePixel(m_viewer->view(), m_viewer->buffers(), x, y);
    const std::uint8_t red = PixelRed(colour);
    const std::uint8_t green = PixelGreen(colour);
    const std::uint8_t blue = PixelBlue(colour);
    const QString c16 = QStringLiteral("C16:") + Hex(PackRgb565(red, green, blue), 4);
    if (m_lcdType > 8) {
        m_panes[2]->setText(QStringLiteral("C24:") + Hex(red, 2) + Hex(green, 2) + Hex(blue, 2));
        m_panes[3]->setText(c16);
    } else {
        m_panes[2]->setText(c16);
    }
}

bool CIMageDialog::event(QEvent* e)
{
    if (e->type() == static_cast<QEvent::Type>(kWmLcdCursor)) {
        const auto* message = static_cast<PostedMessageEvent*>(e);
        OnLcdCursor(static_cast<int>(message->wParam()), static_cast<int>(message->lParam()));
        return true;
    }
    return QDialog::event(e);
}

void CIMageDialog::closeEvent(QCloseEvent* e)
{
    if (m_mainWindow)
        QCoreApplication::postEvent(m_mainWindow, new PostedMessageEvent(kWmLcdClosing, 0, 5));
    hide();
    e->accept();
}

} // namespace tessarom
