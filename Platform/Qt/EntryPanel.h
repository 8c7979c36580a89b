// Platform/Qt/EntryPanel.h: the titled floating panel that shows the recording's entry form.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class QWidget;

namespace vantrel {

/// Holds at most one titled, closable panel above ordinary windows, in the dark palette, centred on
/// the screen, which takes the keyboard so the user can type at once. The user closing it (its close
/// button or the window manager) counts as Cancel: the panel is forgotten, so `isOpen` turns false,
/// and an entry form inside it reports nothing through its `onDone`. `show` and `close` put a panel
/// away without any report. Thread: GUI thread.
class EntryPanel : public QObject {
    Q_OBJECT

public:
    EntryPanel();
    ~EntryPanel() override;
    EntryPanel(const EntryPanel&) = delete;
    EntryPanel& operator=(const EntryPanel&) = delete;

    /// Closes an open panel (without a report) and shows `view` in a new one titled `title`.
    void show(const QString& title, std::unique_ptr<QWidget> view);
    /// Removes the panel and forgets it; nothing when none is open.
    void close();
    /// True while a panel is held.
    [[nodiscard]] bool isOpen() const { return m_panel != nullptr; }
    /// The panel window, or null.
    [[nodiscard]] QWidget* panel() const { return m_panel; }

private:
    void closedByUser(QWidget* panel);

    QPointer<QWidget> m_panel;
};

} // namespace vantrel
