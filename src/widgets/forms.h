#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/controls.h"
#include "widgets/dialogs.h"

class TApplication;

enum class TCloseAction { None, Hide, Free, Minimize };

// The form: caption, outer size, the controls it owns, keyboard focus, and the
// create / resize / close events. It belongs to the application object it is made with, which
// must outlive it.
class TForm : public Observable {
 public:
  explicit TForm(TApplication& application);
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  TApplication& Application() const { return application_; }
  // Runs what the message loop hands to a handler: an exception is shown by the application.
  void Dispatch(const std::function<void()>& handler);

  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& caption);

  // The outer size (frame, caption and menu bar included). A change raises OnResize;
  // setting the size it already has changes nothing and raises nothing.
  int Width() const { return size_.width; }
  int Height() const { return size_.height; }
  void SetWidth(int width);
  void SetHeight(int height);
  // The window system changed the outer size (the user, a window manager).
  void UserResized(int width, int height);

  // Controls, menu items and dialogs register themselves here, in declaration order.
  void Register(TControl* control) { controls_.push_back(control); }
  void Register(TMenuItem* item) { menuItems_.push_back(item); }
  void Register(TFileDialog* dialog) { dialogs_.push_back(dialog); }
  const std::vector<TControl*>& Controls() const { return controls_; }
  const std::vector<TMenuItem*>& MenuItems() const { return menuItems_; }
  const std::vector<TFileDialog*>& Dialogs() const { return dialogs_; }
  TControl* FindControl(const std::string& name) const;
  // Puts the controls in this order of names, bottom first (a view stacks them so); controls
  // not named keep their order, after those named.
  void StackControls(std::span<const std::string_view> bottomFirst);
  TMenuItem* FindMenuItem(const std::string& name) const;
  // The edit boxes in the order Tab visits them: by TabOrder, equal ones as they stand.
  std::vector<TMaskEdit*> TabStops() const;

  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* menu) { menu_ = menu; }

  // The control that holds the keyboard focus, or none.
  TControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TControl* control);
  // The user moved the focus (a click, Tab).
  void UserFocused(TControl* control);
  // The user highlighted an entry of the form's menu, or none (the menu closed): its hint
  // becomes the application's hint.
  void UserHighlighted(const TMenuItem* item);

  bool Visible() const { return visible_; }
  void Show();

  // Closes the window: OnClose runs, and unless it sets the action to None the window is
  // closed and the view ends its message loop.
  void Close();
  bool Closed() const { return closed_; }
  // The user asked the window to close (its close button, the system menu): Close, with an
  // exception from OnClose shown by the application and the window left open.
  void UserClose();

  TNotifyEvent OnCreate;
  TNotifyEvent OnResize;
  Signal<TObject* /*sender*/, TCloseAction& /*action*/> OnClose;

 protected:
  // Runs OnCreate; an exception is shown by the application and creation goes on.
  void DoCreate();

 private:
  void SetSize(int width, int height);

  struct Size {
    int width = 0, height = 0;
    bool operator==(const Size&) const = default;
  };
  TApplication& application_;
  AnsiString caption_;
  Size size_;
  std::vector<TControl*> controls_;
  std::vector<TMenuItem*> menuItems_;
  std::vector<TFileDialog*> dialogs_;
  TMainMenu* menu_ = nullptr;
  TControl* activeControl_ = nullptr;
  bool visible_ = false;
  bool closed_ = false;
};
