// SPDX-License-Identifier: MIT
// The modal dialogs in Qt: the message box, dialogs from templates (the About box) and the
// file dialog. Each runs the window layer's modal loop, so the windows keep being served.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/window/backend.h"
#include "platform/window/qt/qt_backend.h"
#include "platform/window/user_input.h"

namespace {

constexpr int ICON_SIZE = 32;

// Runs the window layer's modal loop until the dialog has finished. The dialog is made on the
// heap as a child of its owner's widget: should the owner be destroyed while it runs (the
// program told to end, whose close reaches the owner within this loop), Qt deletes the dialog
// with it, and the dialog counts as cancelled. Whoever made it deletes it if it is still there.
int RunUntilFinished(const QPointer<QDialog>& dialog) {
  bool done = false;
  // Both connections end with this call: `done` lives no longer than it.
  QMetaObject::Connection finished =
      QObject::connect(dialog, &QDialog::finished, dialog, [&done] { done = true; });
  QMetaObject::Connection destroyed =
      QObject::connect(dialog, &QObject::destroyed, [&done] { done = true; });
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
  RunModalLoop(&done);
  QObject::disconnect(finished);
  QObject::disconnect(destroyed);
  if (dialog == nullptr) return QDialog::Rejected;
  dialog->hide();
  GiveKeyboardBack(dialog->parentWidget());
  return dialog->result();
}

// A modal box of Qt's on the heap, deleted when it goes out of scope unless its owner took it
// with it.
template <typename Box>
class OwnedBox {
 public:
  explicit OwnedBox(Box* box) : box_(box) {}
  OwnedBox(const OwnedBox&) = delete;
  OwnedBox& operator=(const OwnedBox&) = delete;
  ~OwnedBox() { delete box_.data(); }
  Box* operator->() const { return box_.data(); }
  Box* get() const { return box_.data(); }
  int Run() const { return RunUntilFinished(QPointer<QDialog>(box_.data())); }
  bool Gone() const { return box_.isNull(); }

 private:
  QPointer<Box> box_;
};

// Dialog units to pixels: a quarter of the average character width across, an eighth of the
// line height down.
QRect DialogUnits(const QFontMetrics& metrics, int x, int y, int cx, int cy) {
  int base_x = metrics.averageCharWidth(), base_y = metrics.height();
  return QRect(x * base_x / 4, y * base_y / 8, cx * base_x / 4, cy * base_y / 8);
}

// Makes the control at `place` and gives it; a text takes more room than its place when its
// lines need it.
QWidget* AddControl(TemplateDialog* dialog, const DialogControl& control, QRect place) {
  QString text = QString::fromUtf8(control.text ? control.text : "");
  switch (control.control_class) {
    case CONTROL_ICON: {
      auto* label = new QLabel(dialog);
      label->setPixmap(IconNamed(control.text).pixmap(ICON_SIZE, ICON_SIZE));
      label->setGeometry(place.x(), place.y(), ICON_SIZE, ICON_SIZE);
      return label;
    }
    case CONTROL_CENTRED_TEXT: {
      auto* label = new QLabel(text, dialog);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignCenter);
      label->setGeometry(place.adjusted(0, 0, 0, QFontMetrics(dialog->font()).height() / 2));
      return label;
    }
    case CONTROL_TEXT: {
      auto* label = new QLabel(text, dialog);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
      // Dialog units follow the dialog's font; the fixed one may be wider.
      label->setGeometry(place.x(), place.y(), std::max(place.width(), label->sizeHint().width()),
                         std::max(place.height(), label->sizeHint().height()));
      return label;
    }
    case CONTROL_DEFAULT_BUTTON: {
      auto* button = new QPushButton(text, dialog);
      button->setDefault(true);
      button->setGeometry(place);
      HWND window = dialog->dialog;
      int id = control.id;
      QObject::connect(button, &QPushButton::clicked, dialog,
                       [window, id] { UserPressedDialogButton(window, id); });
      return button;
    }
  }
  return nullptr;
}

// The frame of a dialog from its template's style: a caption only with WS_CAPTION, and never a
// minimise or maximise button, so that a modal dialog cannot be put away without its owner
// (as a transient window of its owner, it stays on top of it).
Qt::WindowFlags DialogFrame(DWORD style) {
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
  if (style & WS_CAPTION) flags |= Qt::WindowTitleHint;
  if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  return flags;
}

// A message box has a caption with its close button and no other, and is wide enough for the
// whole of its title beside them.
void FrameMessageBox(QMessageBox* box, const char* title) {
  box->setWindowFlags(DialogFrame(WS_CAPTION | WS_SYSMENU));
  QFont caption = QApplication::font("QMdiSubWindowTitleBar");
  caption.setBold(true);
  // The title, the frame's buttons and margins beside it.
  int needed = QFontMetrics(caption).horizontalAdvance(QString::fromUtf8(title)) +
               6 * QFontMetrics(caption).height();
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
    grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

TemplateDialog::TemplateDialog(HWND dialog, QWidget* parent) : QDialog(parent), dialog(dialog) {}

void TemplateDialog::reject() {
  UserPressedDialogButton(dialog, 2 /* IDCANCEL */);
}

void BackendDialogCreated(HWND dialog) {
  const DialogResource& resource = *dialog->dialog;
  auto* widget = new TemplateDialog(dialog, OwnerWidget(dialog->owner));
  dialog->backend = widget;
  widget->setWindowFlags(DialogFrame(resource.style));
  // Without a text of its own, Qt would give the window the program's name.
  if (resource.caption != nullptr) widget->setWindowTitle(QString::fromUtf8(resource.caption));
  QRect size =
      DialogUnits(QFontMetrics(widget->font()), resource.x, resource.y, resource.cx, resource.cy);
  widget->setFixedSize(size.width(), size.height());
  // A text that grew beyond its place pushes down what the template puts below it.
  const QFontMetrics units(widget->font());
  int pushed = 0, grown_bottom = INT_MAX;  // the template's place of the first text that grew
  for (const DialogControl& control : resource.controls) {
    const QRect asked = DialogUnits(units, control.x, control.y, control.cx, control.cy);
    QRect place = asked.top() >= grown_bottom ? asked.translated(0, pushed) : asked;
    QWidget* made = AddControl(widget, control, place);
    if (control.control_class == CONTROL_TEXT && made->height() > place.height()) {
      pushed += made->height() - place.height();
      grown_bottom = std::min(grown_bottom, asked.bottom() + 1);
    }
  }
  // Text in the system's fixed font may need more room than the template's units give.
  QRect needed = widget->childrenRect();
  int margin = needed.left();
  widget->setFixedSize(std::max(size.width(), needed.right() + 1 + margin),
                       std::max(size.height() + pushed, needed.bottom() + 1 + needed.top() / 2));
  // Placed as the template says, from the owner's client area.
  if (TopLevelWidget* owner = TopLevelOf(dialog->owner))
    widget->move(owner->client->mapToGlobal(QPoint(size.x(), size.y())));
  widget->setWindowModality(Qt::ApplicationModal);
  widget->show();
}

int BackendMessageBox(HWND owner, const char* text, const char* title, UINT style) {
  OwnedBox<QMessageBox> box(new QMessageBox(
      (style & MB_ICONSTOP) ? QMessageBox::Critical : QMessageBox::NoIcon, QString::fromUtf8(title),
      QString::fromUtf8(text), QMessageBox::Ok, OwnerWidget(owner)));
  box->setTextFormat(Qt::PlainText);
  FrameMessageBox(box.get(), title);
  box.Run();
  return IDOK;
}

void BackendEndModalDialogs() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QDialog*>(widget); dialog != nullptr && dialog->isVisible())
      dialog->reject();
}

int BackendChoiceBox(HWND owner, const char* text, const char* title,
                     std::span<const char* const> buttons) {
  OwnedBox<QMessageBox> box(new QMessageBox(QMessageBox::NoIcon, QString::fromUtf8(title),
                                            QString::fromUtf8(text), QMessageBox::NoButton,
                                            OwnerWidget(owner)));
  box->setTextFormat(Qt::PlainText);
  FrameMessageBox(box.get(), title);
  std::vector<QAbstractButton*> added;
  for (const char* name : buttons)
    added.push_back(box->addButton(QString::fromUtf8(name), QMessageBox::AcceptRole));
  if (!added.empty()) box->setDefaultButton(static_cast<QPushButton*>(added.front()));
  // Escape, the close button and the window manager's close leave the box with none of them:
  // through a button of their own that is never shown (Qt's box takes neither without one).
  QPushButton* closing = box->addButton(QString(), QMessageBox::RejectRole);
  closing->hide();
  box->setEscapeButton(closing);
  box.Run();
  if (box.Gone()) return -1;
  auto pressed = std::find(added.begin(), added.end(), box->clickedButton());
  return pressed == added.end() ? -1 : static_cast<int>(pressed - added.begin());
}

BOOL BackendGetOpenFileName(OPENFILENAME* request) {
  OwnedBox<QFileDialog> dialog(new QFileDialog(OwnerWidget(request->hwndOwner)));
  // A typed name is taken as it is, as the platform's dialog without flags takes it: should the
  // file not exist, the decoder's message says so.
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setOption(QFileDialog::HideNameFilterDetails);
  QStringList filters = QtNameFilters(request->lpstrFilter);
  dialog->setNameFilters(filters);
  if (request->nFilterIndex >= 1 && request->nFilterIndex <= static_cast<DWORD>(filters.size()))
    dialog->selectNameFilter(filters[request->nFilterIndex - 1]);
  // In the folder asked for, else in the current folder; never where an earlier dialog was left,
  // which Qt would otherwise remember. A folder that has gone leaves it in the current folder.
  QString folder =
      request->lpstrInitialDir != nullptr ? QFile::decodeName(request->lpstrInitialDir) : QString();
  dialog->setDirectory(!folder.isEmpty() && QDir(folder).exists() ? folder : QDir::currentPath());
  if (request->lpstrTitle != nullptr)
    dialog->setWindowTitle(QString::fromUtf8(request->lpstrTitle));
  if (dialog.Run() != QDialog::Accepted || dialog.Gone() || dialog->selectedFiles().isEmpty())
    return FALSE;
  QByteArray path = QFile::encodeName(dialog->selectedFiles().first());
  if (static_cast<DWORD>(path.size()) + 1 > request->nMaxFile) return FALSE;
  std::memcpy(request->lpstrFile, path.constData(), path.size() + 1);
  int slash = path.lastIndexOf('/'), dot = path.lastIndexOf('.');
  request->nFileOffset = static_cast<WORD>(slash + 1);
  request->nFileExtension = static_cast<WORD>(dot > slash ? dot + 1 : 0);
  return TRUE;
}
