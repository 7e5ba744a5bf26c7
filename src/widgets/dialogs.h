#pragma once

#include <optional>
#include <string>
#include <utility>

#include "services/ansi_string.h"
#include "widgets/controls.h"

class TForm;

enum class FileDialogKind { Open, Save };

// What a file dialog is asked to show.
struct FileDialogRequest {
  FileDialogKind kind = FileDialogKind::Open;
  AnsiString filter;      // "description|pattern", as the old library writes it
  AnsiString initialDir;  // may be empty
  AnsiString fileName;    // preset name, may be empty
};

// Whoever answers a file dialog: a real dialog in the window, a script in tests and on the
// command line. Returns the full path chosen, or nothing when the user cancelled.
class FileDialogRunner {
 public:
  virtual ~FileDialogRunner() = default;
  virtual std::optional<AnsiString> Run(const FileDialogRequest& request) = 0;
};

// Answers the next dialog with a path given beforehand (a file named on a command line); a
// dialog with no answer waiting goes on to `next`, or is cancelled when there is none.
class AnsweredDialogs : public FileDialogRunner {
 public:
  explicit AnsweredDialogs(FileDialogRunner* next = nullptr) : next_(next) {}
  void Answer(AnsiString path) { answer_ = std::move(path); }
  std::optional<AnsiString> Run(const FileDialogRequest& request) override;

 private:
  std::optional<AnsiString> answer_;
  FileDialogRunner* next_;
};

// An open or save dialog with no options: it neither asks before replacing a file nor
// insists that the named file exists.
class TFileDialog : public TObject {
 public:
  TFileDialog(TForm* owner, std::string name, FileDialogKind kind);
  const std::string& Name() const { return name_; }
  FileDialogKind Kind() const { return kind_; }

  const AnsiString& Filter() const { return filter_; }
  void SetFilter(const AnsiString& filter) { filter_ = filter; }
  const AnsiString& InitialDir() const { return initialDir_; }
  void SetInitialDir(const AnsiString& dir) { initialDir_ = dir; }
  // Before a run: the preset name; after a run that chose a file: its full path.
  const AnsiString& FileName() const { return fileName_; }
  void SetFileName(const AnsiString& name) { fileName_ = name; }

  // Shows the dialog through the owner's application; true when a file was chosen (FileName
  // then holds its full path).
  bool Execute();

 private:
  TForm* owner_;
  std::string name_;
  FileDialogKind kind_;
  AnsiString filter_;
  AnsiString initialDir_;
  AnsiString fileName_;
};

class TOpenDialog : public TFileDialog {
 public:
  TOpenDialog(TForm* owner, std::string name)
      : TFileDialog(owner, std::move(name), FileDialogKind::Open) {}
};

class TSaveDialog : public TFileDialog {
 public:
  TSaveDialog(TForm* owner, std::string name)
      : TFileDialog(owner, std::move(name), FileDialogKind::Save) {}
};
