// SPDX-License-Identifier: MIT
#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>

namespace tessarom {

class RecordView;
class UiPrompter;

// The "..." button at the right end of the picture cell: 25 pixels wide, two pixels inside
// the row. A click opens the file dialog and tells the owner (the main window) whether a file
// was chosen (WM_PICTURE_CHOSEN 1 or 0); the chosen path stays here until the next click.
class PictureFileDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kButtonWidth = 25;

    // The file dialog's filter, in Qt's form, and the name it starts with.
    static const QString& kFilter();
    static const QString& kInitialName();

    PictureFileDelegate(RecordView& view, QObject* owner, UiPrompter* prompter,
                        QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // The folder the file dialog opens in, from the cell's current path.
    using StartDirectory = std::function<QString(const QString& currentPath)>;
    void setStartDirectory(StartDirectory startDirectory)
    {
        m_startDirectory = std::move(startDirectory);
    }

    const QString& GetChosenPath() const { return m_pathName; }
    QPushButton* button() const { return m_button; }
    // Hides the button; the focus it had goes back to the list.
    void hideButton();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onClicked();

    RecordView& m_view;
    QObject* m_owner;
    UiPrompter* m_prompter;
    QString m_pathName;
    mutable QPointer<QPushButton> m_button;
    mutable QPersistentModelIndex m_editedIndex;
    StartDirectory m_startDirectory;
};

} // namespace tessarom
