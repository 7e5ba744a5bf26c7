#pragma once

// The page's view of the form: takes over the elements the page was drawn with (window_markup.h),
// each by its control's name, keeps them in step with the controls, and hands what the user does
// to the headless controls, whose handlers decide.

#include <map>
#include <string>
#include <vector>

#include "form/editor_form.h"
#include "views/web/field_names.h"
#include "widgets/shown_text.h"
#include "widgets/signal.h"

class WebWindow {
 public:
  explicit WebWindow(EditorForm& form);
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  // What the user did. `name` is the element's, which is its control's or menu entry's.
  // The user turned an edit box's text into `utf8`: false when the box does not take it (a
  // character code page 932 cannot hold, or more than the box holds), and the page then puts
  // back what it showed.
  bool Typed(const std::string& name, const std::string& utf8);
  void Focused(const std::string& name);
  void Stepped(const std::string& name, bool up);
  void Pressed(const std::string& name);
  void Chosen(const std::string& name);
  // A menu entry highlighted; an empty name when the menu closed.
  void Highlighted(const std::string& name);
  void CloseRequested();

 private:
  struct EditView {
    TMaskEdit* control;
    ShownText shown;
  };

  void Watch(Signal<>& changed, std::function<void()> refresh);
  void RefreshEdit(EditView& edit);
  void RefreshSpinner(const TUpDown& spin);
  void RefreshLabel(const TLabel& label);
  void RefreshMenuItem(const TMenuItem& item);
  void RefreshWindow();
  const NamedField* FieldOf(const TControl* control) const;

  EditorForm& form_;
  std::vector<NamedField> fields_;
  std::map<std::string, EditView> edits_;
  std::vector<Connection> watches_;
  const TControl* shownFocus_ = nullptr;
  bool closedShown_ = false;
};
